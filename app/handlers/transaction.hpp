// Transaction commands: one transaction, an account's register (entries or whole
// transactions with running balances, written in pieces, or a window of them), add, replace,
// delete.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/records.hpp"

namespace quorvale::handlers::transaction {

CommandResult transaction(Repo& repo, ledger::Uuid transaction_id);
CommandAnswer entries(Repo& repo, ledger::Uuid account_id);
CommandAnswer transactions(Repo& repo, ledger::Uuid account_id);
// The rows of a register the page shows, with the row counts and where today and a date fall.
CommandResult register_rows(Repo& repo, RegisterWindowParam window);
CommandResult add_transaction(Repo& repo, ledger::Transaction transaction);
CommandResult update_transaction(Repo& repo, ledger::Transaction transaction);
CommandResult delete_transaction(Repo& repo, ledger::Uuid id);

}  // namespace quorvale::handlers::transaction
