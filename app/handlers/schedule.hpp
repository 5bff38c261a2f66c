// Schedule commands: list, add (fresh id shared by its entries), replace, the last generation
// date, and generating projected transactions up to a date.
#pragma once

#include "command_records.hpp"
#include "handlers/result.hpp"
#include "ledger/records.hpp"
#include "money_repo.hpp"

namespace quorvale::handlers::schedule {

HandlerResult schedules(Repo& repo);
HandlerResult add_schedule(Repo& repo, ledger::Schedule schedule);
HandlerResult update_schedule(Repo& repo, ledger::Schedule schedule);
HandlerResult end_date(Repo& repo);
HandlerResult generate(Repo& repo, DateParam date);

}  // namespace quorvale::handlers::schedule
