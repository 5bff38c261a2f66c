// Forecast commands: every account's balance today and ahead with its low and high points,
// and balances and flows step by step over a range. Both only read the books.
#pragma once

#include "command_records.hpp"
#include "command_result.hpp"
#include "money_repo.hpp"

namespace quorvale::handlers::forecast {

// `date` is the caller's today: the page's calendar day, as it dates everything else.
CommandResult balances(Repo& repo, DateParam date);
CommandResult balance_series(Repo& repo, SeriesRangeParam range);

}  // namespace quorvale::handlers::forecast
