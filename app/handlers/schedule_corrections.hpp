// Commands that correct what schedules generated: counting a generation before making it,
// taking one back, deleting a schedule, replacing its projections after a change, and
// recording projected transactions that have fallen due. `today` is the caller's clock.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/uuid.hpp"

namespace quorvale::handlers::schedule_corrections {

// {"adds":N,"more":false,"allowed":true,"removes":M}: what generating to the date would make
// (`more` when counting stopped past the generation limit), whether `generate` would accept it,
// and how many projected transactions lie after the date.
CommandResult generate_count(Repo& repo, DateParam date);
// {"removed":N}
CommandResult trim_generation(Repo& repo, DateParam date);
CommandResult delete_schedule(Repo& repo, ledger::Uuid schedule_id, DateParam today);
// {"removed":N,"added":M}
CommandResult replace_projections(Repo& repo, ledger::Uuid schedule_id, DateParam today);
CommandResult record_transaction(Repo& repo, ledger::Uuid id, DateParam today);
// {"recorded":N}
CommandResult record_due(Repo& repo, ledger::Uuid account_id, DateParam today);

}  // namespace quorvale::handlers::schedule_corrections
