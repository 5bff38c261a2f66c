// Account commands: list, add (fresh id, zero balance), replace and delete.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/records.hpp"

namespace quorvale::handlers::account {

CommandAnswer accounts(Repo& repo);
CommandResult add_account(Repo& repo, NewAccount account);
CommandResult update_account(Repo& repo, ledger::Account account);
CommandResult delete_account(Repo& repo, ledger::Account account);

}  // namespace quorvale::handlers::account
