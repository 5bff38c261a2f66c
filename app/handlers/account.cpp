#include "handlers/account.hpp"

#include "commands/streamed_json.hpp"
#include "ledger/books.hpp"

namespace quorvale::handlers::account {

CommandAnswer accounts(Repo& repo) { return streamed_json(ledger::accounts(repo.books)); }

CommandResult add_account(Repo& repo, NewAccount account) {
  ledger::add_account(repo.books, ledger::Account{ledger::Uuid::new_v4(), std::move(account.name),
                                                  account.account_type, ledger::Decimal{},
                                                  account.starting_balance});
  return empty_success();
}

// Stored exactly as received, balance included; an unknown id adds the account.
CommandResult update_account(Repo& repo, ledger::Account account) {
  ledger::add_account(repo.books, std::move(account));
  return empty_success();
}

// Only the id is looked at.
CommandResult delete_account(Repo& repo, ledger::Account account) {
  if (auto deleted = ledger::delete_account(repo.books, account.id); !deleted) {
    return std::unexpected(deleted.error().error);
  }
  return empty_success();
}

}  // namespace quorvale::handlers::account
