// The QIF reader over any text, with and without a day/month order chosen: a row it gives
// must hold together (its splits add up to its amount), and every record is either a row or
// an unread line with a reason.
#include "statements/qif_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace st = quorvale::statements;
  const auto today = ledger::Date::from_ymd(2026, 6, 15).value();
  std::optional<st::DayMonthOrder> order;
  if (size % 3 == 1) order = st::DayMonthOrder::DayFirst;
  if (size % 3 == 2) order = st::DayMonthOrder::MonthFirst;
  const auto file = st::read_qif(text, {today, order});
  if (!file) return 0;
  for (const st::Statement& statement : file->statements) {
    for (const st::StatementRow& row : statement.rows) {
      if (row.splits.empty()) continue;
      ledger::Decimal sum;
      for (const st::StatementSplit& split : row.splits) {
        const auto next = ledger::add(sum, split.amount);
        if (!next) std::abort();
        sum = *next;
      }
      if (sum != row.amount) std::abort();
    }
    for (const st::UnreadLine& unread : statement.unread) {
      if (unread.reason.empty()) std::abort();
    }
  }
  return 0;
}
