// Schedule commands: list, add (fresh id shared by its entries), replace, the last generation
// date, and generating projected transactions up to a date.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/records.hpp"

namespace quorvale::handlers::schedule {

CommandResult schedules(Repo& repo);
CommandResult add_schedule(Repo& repo, ledger::Schedule schedule);
CommandResult update_schedule(Repo& repo, ledger::Schedule schedule);
CommandResult end_date(Repo& repo);
// When each schedule is next due, in the list's order.
CommandResult next_dates(Repo& repo);
CommandResult generate(Repo& repo, DateParam date);

}  // namespace quorvale::handlers::schedule
