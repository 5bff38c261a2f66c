// Account commands: list, add (fresh id, zero balance), replace and delete.
#pragma once

#include "command_records.hpp"
#include "handlers/result.hpp"
#include "ledger/records.hpp"
#include "money_repo.hpp"

namespace quorvale::handlers::account {

HandlerResult accounts(Repo& repo);
HandlerResult add_account(Repo& repo, NewAccount account);
HandlerResult update_account(Repo& repo, ledger::Account account);
HandlerResult delete_account(Repo& repo, ledger::Account account);

}  // namespace quorvale::handlers::account
