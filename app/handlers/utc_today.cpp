#include "handlers/utc_today.hpp"

#include <chrono>
#include <cstdint>

namespace quorvale {

ledger::Date utc_today() {
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return ledger::Date::from_days(static_cast<std::int32_t>(days.time_since_epoch().count()));
}

}  // namespace quorvale
