// Amount parsing: every accepted text formats back to plain text that reads as the identical
// amount, and sums and differences never wrap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ledger/decimal.hpp"
#include "statements/reader.hpp"
#include "test_support/same_decimal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)quorvale::parse_money_str(text);
  (void)ledger::Decimal::parse_plain(text);
  const auto value = ledger::Decimal::parse(text);
  if (!value) return 0;
  const auto again = ledger::Decimal::parse_plain(value->to_string());
  if (!again || !test_support::same_decimal(*again, *value)) std::abort();
  const auto doubled = ledger::add(*value, *value);
  const auto zero = ledger::sub(*value, *value);
  if (zero && !zero->is_zero()) std::abort();
  if (doubled && doubled->is_zero() != value->is_zero()) std::abort();
  return 0;
}
