// Forecast commands: every account's balance today and ahead with its low and high points,
// balances and flows step by step over a range, and one account's balance date by date. All
// only read the books.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"

namespace quorvale::handlers::forecast {

// `date` is the caller's today: the page's calendar day, as it dates everything else.
CommandResult balances(Repo& repo, DateParam date);
CommandResult balance_series(Repo& repo, SeriesRangeParam range);
// One account's running balance at the end of each date it has lines on, for its chart.
// `max_points`, when given, thins the points for a chart of that many (thin_balance_points).
CommandResult balance_points(Repo& repo, ledger::Uuid account_id, DateParam date,
                             std::optional<std::size_t> max_points);

}  // namespace quorvale::handlers::forecast
