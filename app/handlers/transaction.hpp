// Transaction commands: one transaction, an account's register (entries or whole
// transactions with running balances, written in pieces), add, replace, delete.
#pragma once

#include "command_result.hpp"
#include "ledger/records.hpp"
#include "money_repo.hpp"

namespace quorvale::handlers::transaction {

CommandResult transaction(Repo& repo, ledger::Uuid transaction_id);
CommandAnswer entries(Repo& repo, ledger::Uuid account_id);
CommandAnswer transactions(Repo& repo, ledger::Uuid account_id);
CommandResult add_transaction(Repo& repo, ledger::Transaction transaction);
CommandResult update_transaction(Repo& repo, ledger::Transaction transaction);
CommandResult delete_transaction(Repo& repo, ledger::Uuid id);

}  // namespace quorvale::handlers::transaction
