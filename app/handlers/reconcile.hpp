// Reconciliation commands: an entry's cleared mark toggled, a reconciliation as it stands, and
// finished.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"
#include "ledger/reconcile.hpp"

namespace quorvale::handlers::reconcile {

CommandResult set_entry_mark(Repo& repo, ledger::Uuid entry_id, ledger::EntryMark mark);
CommandResult reconcile_preview(Repo& repo, ledger::ReconcileQuery query);
CommandResult reconcile(Repo& repo, ledger::ReconcileQuery query);

}  // namespace quorvale::handlers::reconcile
