// Transaction commands: one transaction, an account's register (entries or whole
// transactions with running balances), add, replace, delete.
#pragma once

#include "handlers/result.hpp"
#include "ledger/records.hpp"
#include "money_repo.hpp"

namespace quorvale::handlers::transaction {

HandlerResult transaction(Repo& repo, ledger::Uuid transaction_id);
HandlerResult entries(Repo& repo, ledger::Uuid account_id);
HandlerResult transactions(Repo& repo, ledger::Uuid account_id);
HandlerResult add_transaction(Repo& repo, ledger::Transaction transaction);
HandlerResult update_transaction(Repo& repo, ledger::Transaction transaction);
HandlerResult delete_transaction(Repo& repo, ledger::Uuid id);

}  // namespace quorvale::handlers::transaction
