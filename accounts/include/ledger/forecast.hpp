// What the books say about money over time, for every account at once: balances today and at
// the end of everything stored with the low and high points ahead, and balances and flows
// step by step over a range. Each is one pass over the books, with the register's rule: a
// transaction is placed at the date of its first entry on the account, ties keep stored order,
// and the running balance starts from the account's starting balance.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "ledger/books.hpp"

namespace ledger {

struct DatedBalance {
  Date date;
  Decimal balance;

  friend bool operator==(const DatedBalance&, const DatedBalance&) = default;
};

struct AccountBalances {
  Uuid account_id;
  Decimal today;         // after the last register line placed on or before today
  Decimal projected;     // after every line stored, projected ones included
  DatedBalance lowest;   // from today onward: today's balance, then every later running
  DatedBalance highest;  // balance; on a tie the earliest date
};

// One per account, in the account list's order (type, then name).
std::expected<std::vector<AccountBalances>, BooksError> account_balances(const Books& books,
                                                                         Date today);

enum class SeriesStep : std::uint8_t { Day, Week, Month };
template <>
struct EnumNames<SeriesStep> {
  static constexpr std::string_view type = "SeriesStep";
  static constexpr std::array<std::string_view, 3> values{"Day", "Week", "Month"};
};

// The longest series one request may ask for.
inline constexpr std::size_t kSeriesStepLimit = 10'000;

struct SeriesRange {
  Date start;  // first day of the first step
  Date end;    // last day of the last step (the last step is cut short there)
  SeriesStep step = SeriesStep::Month;
};

// The last day of each step of a range: a day; seven days; a month, each counted from the
// start (from the 1st, whole calendar months; from 2027-01-15, the 14th of each next month).
// Refused when the range ends before it starts or holds more than kSeriesStepLimit steps:
// "The range ends before it starts", "A series may have at most 10,000 steps".
std::expected<std::vector<Date>, BooksError> series_step_ends(const SeriesRange& range);

struct AccountSeries {
  Uuid account_id;
  std::vector<Decimal> balances;  // at the end of each step
};

// Money posted to a revenue or expense account in each step: `in` on the account's own side
// (earned, spent), `out` on the other (a refund, a correction).
struct AccountFlows {
  Uuid account_id;
  std::vector<Decimal> in;
  std::vector<Decimal> out;
};

struct BalanceSeries {
  std::vector<Date> ends;               // last day of each step
  std::vector<AccountSeries> balances;  // every account, in the account list's order
  std::vector<AccountFlows> flows;      // revenue and expense accounts, in that order
};

// Which transactions a walk takes in: a report of what happened leaves out what is only planned.
enum class Included : std::uint8_t { RecordedAndProjected, RecordedOnly };

std::expected<BalanceSeries, BooksError> balance_series(
    const Books& books, const SeriesRange& range,
    Included included = Included::RecordedAndProjected);

// One account's running balance at the end of each date it has register lines on, for
// drawing it over time. A point is projected when a projected transaction is placed on it.
struct BalancePoint {
  Date date;
  Decimal balance;
  bool projected = false;

  friend bool operator==(const BalancePoint&, const BalancePoint&) = default;
};

struct BalancePoints {
  Uuid account_id;
  Decimal starting_balance;
  Date today;
  std::vector<BalancePoint> points;  // in date order, one per date
  DatedBalance lowest;               // from today onward, as account_balances finds it
};

// "Account not found for id ..." when the account is not in the books.
std::expected<BalancePoints, BooksError> balance_points(const Books& books, const Uuid& account_id,
                                                        Date today);

// The points thinned to at most `most` (taken as at least 8) for a chart that cannot show more:
// the points are cut into runs of neighbours, never across `today`, and each run keeps its
// first, lowest, highest and last point (the first of equals), so the line's shape and its low
// and high points stay where they are. A kept point is projected when any point it stands for
// (those after the kept point before it, up to itself) is. Fewer points than `most` are kept
// as they are.
std::vector<BalancePoint> thin_balance_points(std::vector<BalancePoint> points, Date today,
                                              std::size_t most);

}  // namespace ledger
