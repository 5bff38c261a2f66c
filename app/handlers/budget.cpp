/*
 * Answers the budget commands from the books in memory. Setting and deleting are left to the
 * ledger functions: a success answers empty_success(), a refusal passes on the ledger's message as
 * the error. The month command goes further: it parses its text, asks the ledger for the report
 * and writes the JSON object key by key.
 */
#include "handlers/budget.hpp"

#include "ledger/books.hpp"
#include "ledger/json.hpp"

namespace quorvale::handlers::budget {

namespace {

void write_line(ledger::JsonWriter& w, const ledger::BudgetLine& line) {
  ledger::write_object(w, ledger::Member{"account_id", line.account_id},
                       ledger::Member{"budget", line.budget}, ledger::Member{"spent", line.spent},
                       ledger::Member{"scheduled", line.scheduled},
                       ledger::Member{"left", line.left}, ledger::Member{"over", line.over});
}

}  // namespace

CommandResult budgets(Repo& repo) { return ledger::to_json(repo.books.budgets); }

CommandResult set_budget(Repo& repo, ledger::Budget budget) {
  // The budget is given away in this call, so nothing after it may read the parameter.
  if (auto set = ledger::set_budget(repo.books, std::move(budget)); !set) {
    return std::unexpected(set.error().error);
  }
  return empty_success();
}

CommandResult delete_budget(Repo& repo, ledger::Uuid account_id) {
  if (auto deleted = ledger::delete_budget(repo.books, account_id); !deleted) {
    return std::unexpected(deleted.error().error);
  }
  return empty_success();
}

CommandResult budget_month(Repo& repo, std::string month_text) {
  const auto month = ledger::Month::parse(month_text);
  // A text that does not parse is quoted back in the error, and the books are not consulted.
  if (!month) return std::unexpected("Not a month such as 2027-03: " + month_text);
  auto report = ledger::budget_month(repo.books, *month);
  if (!report) return std::unexpected(report.error().error);
  std::string answer;
  ledger::JsonWriter w(answer);
  // Keys come out in the order of these calls, and each begin needs its matching end for the
  // answer to be valid JSON.
  w.begin_object();
  w.key("month");
  w.string(month->to_string());
  w.key("start");
  ledger::write_json(w, month->first_day());
  w.key("end");
  ledger::write_json(w, month->last_day());
  w.key("lines");
  w.begin_array();
  for (const ledger::BudgetLine& line : report->lines) write_line(w, line);
  w.end_array();
  w.key("unbudgeted");
  w.begin_array();
  for (const ledger::UnbudgetedLine& line : report->unbudgeted) {
    // These objects lack the budget, left and over keys that write_line gives, so a reader cannot
    // treat the two arrays alike.
    ledger::write_object(w, ledger::Member{"account_id", line.account_id},
                         ledger::Member{"spent", line.spent},
                         ledger::Member{"scheduled", line.scheduled});
  }
  w.end_array();
  w.key("totals");
  // The totals are taken ready from the report; nothing is summed here.
  ledger::write_object(
      w, ledger::Member{"budget", report->budget}, ledger::Member{"spent", report->spent},
      ledger::Member{"scheduled", report->scheduled}, ledger::Member{"left", report->left});
  w.end_object();
  return answer;
}

}  // namespace quorvale::handlers::budget
