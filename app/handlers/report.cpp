/*
 * Passes the open books and the options of the request to one ledger function per command and
 * answers its result as JSON, or its message as the error.
 */
#include "handlers/report.hpp"

#include "ledger/json.hpp"
#include "ledger/report.hpp"

namespace quorvale::handlers::report {

CommandResult category_report(Repo& repo, ReportParam report) {
  auto answer = ledger::category_report(repo.books, report.options);
  if (!answer) return std::unexpected(answer.error().error);
  return ledger::to_json(*answer);
}

CommandResult net_worth(Repo& repo, ReportParam report) {
  auto answer = ledger::net_worth(repo.books, report.options);
  if (!answer) return std::unexpected(answer.error().error);
  return ledger::to_json(*answer);
}

CommandResult report(Repo& repo, ReportParam report) {
  // Within this function the name report means the parameter, which hides the function of that
  // name.
  auto answer = ledger::full_report(repo.books, report.options);
  if (!answer) return std::unexpected(answer.error().error);
  return ledger::to_json(*answer);
}

}  // namespace quorvale::handlers::report
