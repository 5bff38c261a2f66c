// Reports: where the money went by category over a range, and net worth at each step's end.
// Both only read the books.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"

namespace quorvale::handlers::report {

CommandResult category_report(Repo& repo, ReportParam report);
CommandResult net_worth(Repo& repo, ReportParam report);
// Both answers at once, from one walk over the books.
CommandResult report(Repo& repo, ReportParam report);

}  // namespace quorvale::handlers::report
