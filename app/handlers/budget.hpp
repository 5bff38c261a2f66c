// Budget commands: the list, one account's budget set or removed, and a month's budgets beside
// what was spent and what is still scheduled.
#pragma once

#include <string>

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"
#include "ledger/budget.hpp"

namespace quorvale::handlers::budget {

CommandResult budgets(Repo& repo);
CommandResult set_budget(Repo& repo, ledger::Budget budget);
CommandResult delete_budget(Repo& repo, ledger::Uuid account_id);
// `month` is "2027-03".
CommandResult budget_month(Repo& repo, std::string month);

}  // namespace quorvale::handlers::budget
