// Which of the first two numbers of a statement's dates is the day: decided by the rows as a
// whole, since one row alone ("03/04/24") rarely says. A row with a number above 12 decides;
// when none does the order is ambiguous and the user is asked rather than guessed for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quorvale::statements {

enum class DayMonthOrder : std::uint8_t { MonthFirst, DayFirst };

// The first two numbers of one date, as written.
struct DatePair {
  int first = 0;
  int second = 0;
};

struct DayMonthDecision {
  DayMonthOrder order = DayMonthOrder::MonthFirst;  // what to read with
  bool ambiguous = false;  // no row decided: `order` is only the default, to be confirmed
};

// The order every row can be read in; when rows disagree, the order most deciding rows need
// (the others are then unreadable and shown as such). Month first by default.
DayMonthDecision decide_day_month_order(std::span<const DatePair> dates);

// The date's month and day in that order; none when the numbers do not fit it.
struct MonthDay {
  int month = 0;
  int day = 0;
};
std::optional<MonthDay> month_and_day(DatePair pair, DayMonthOrder order);

}  // namespace quorvale::statements
