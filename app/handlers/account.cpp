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

// Stored as received, balance included; an unknown id adds the account. What the account's
// reconciliations and statements left is kept: only they set it, and an edit of the name must
// not make the next reconciliation forget where the last one ended.
CommandResult update_account(Repo& repo, ledger::Account account) {
  if (const auto stored = repo.books.accounts.find(account.id);
      stored != repo.books.accounts.end()) {
    account.reconciled_date = stored->second.reconciled_date;
    account.reconciled_balance = stored->second.reconciled_balance;
    account.statement_date = stored->second.statement_date;
    account.statement_balance = stored->second.statement_balance;
  }
  ledger::add_account(repo.books, std::move(account));
  return empty_success();
}

// Only the id is looked at.
CommandResult delete_account(Repo& repo, ledger::Account account) {
  if (auto deleted = ledger::delete_account(repo.books, account.id); !deleted) {
    // An account that is not there, or one that entries still use.
    const bool exists = repo.books.accounts.contains(account.id);
    return std::unexpected(
        CommandError{exists ? ErrorKind::Failed : ErrorKind::NotFound, deleted.error().error});
  }
  return empty_success();
}

}  // namespace quorvale::handlers::account
