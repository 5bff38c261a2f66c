/*
 * Works out whether pairs of numbers are written day first or month first, by testing each pair
 * under both orders and counting those that fit just one.
 */
#include "statements/day_month_order.hpp"

namespace quorvale::statements {

std::optional<MonthDay> month_and_day(DatePair pair, DayMonthOrder order) {
  const MonthDay read = order == DayMonthOrder::MonthFirst ? MonthDay{pair.first, pair.second}
                                                           : MonthDay{pair.second, pair.first};
  // The day limit is 31 whatever the month, so 2 and 30 pass as month and day.
  if (read.month < 1 || read.month > 12 || read.day < 1 || read.day > 31) return std::nullopt;
  return read;
}

DayMonthDecision decide_day_month_order(std::span<const DatePair> dates) {
  std::size_t month_first_only = 0;
  std::size_t day_first_only = 0;
  for (const DatePair& pair : dates) {
    const bool as_month_first = month_and_day(pair, DayMonthOrder::MonthFirst).has_value();
    const bool as_day_first = month_and_day(pair, DayMonthOrder::DayFirst).has_value();
    // 25/12 counts for day first and 12/25 for month first; 3/4 fits both and counts for neither.
    if (as_month_first && !as_day_first) ++month_first_only;
    if (as_day_first && !as_month_first) ++day_first_only;
  }
  // No deciding row, or as many for each order: the user decides.
  if (month_first_only == day_first_only) return {DayMonthOrder::MonthFirst, true};
  return {day_first_only > month_first_only ? DayMonthOrder::DayFirst : DayMonthOrder::MonthFirst,
          false};
}

}  // namespace quorvale::statements
