#include "handlers/transaction.hpp"

#include "commands/streamed_json.hpp"
#include "handlers/utc_today.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"

namespace quorvale::handlers::transaction {

namespace {

// The ledger's message, with the kind the page acts on when the record named is not there.
CommandError failure(ledger::BooksError error, bool record_exists) {
  return CommandError{record_exists ? ErrorKind::Failed : ErrorKind::NotFound,
                      std::move(error.error)};
}

bool has_account(const Repo& repo, const ledger::Uuid& id) {
  return repo.books.accounts.contains(id);
}

bool has_transaction(const Repo& repo, const ledger::Uuid& id) {
  return ledger::transaction(repo.books, id).has_value();
}

}  // namespace

CommandResult transaction(Repo& repo, ledger::Uuid transaction_id) {
  const auto found = ledger::transaction(repo.books, transaction_id);
  if (!found) {
    return std::unexpected(CommandError{
        ErrorKind::NotFound, "Transaction " + transaction_id.to_string() + " not found"});
  }
  return ledger::to_json(*found);
}

CommandAnswer entries(Repo& repo, ledger::Uuid account_id) {
  auto register_entries = ledger::account_entries(repo.books, account_id);
  if (!register_entries) {
    return std::unexpected(failure(register_entries.error(), has_account(repo, account_id)));
  }
  return streamed_json(std::move(*register_entries));
}

CommandAnswer transactions(Repo& repo, ledger::Uuid account_id) {
  // A command-line call ends with its answer: its register takes the records out of the books.
  auto register_transactions = repo.one_command
                                   ? ledger::account_transactions(std::move(repo.books), account_id)
                                   : ledger::account_transactions(repo.books, account_id);
  if (!register_transactions) {
    return std::unexpected(failure(register_transactions.error(), has_account(repo, account_id)));
  }
  return streamed_json(std::move(*register_transactions));
}

CommandResult register_rows(Repo& repo, RegisterWindowParam window) {
  if (!window.today_given) {
    window.query.today = utc_today();
  }
  // The index of the register last asked for is kept until the books change, so scrolling,
  // jumping and coming back read only the rows they show.
  if (!repo.register_index || repo.register_index->account_id != window.query.account_id) {
    repo.register_index.reset();  // one index at a time
    auto index = ledger::index_register(repo.books, window.query.account_id);
    if (!index) {
      return std::unexpected(failure(index.error(), has_account(repo, window.query.account_id)));
    }
    repo.register_index = std::move(*index);
  }
  auto answer = ledger::register_window(repo.books, window.query, *repo.register_index);
  if (!answer) return std::unexpected(answer.error().error);
  return to_json(*answer);
}

// The page sends placeholders; every new record gets its own id, the transaction's first.
CommandResult add_transaction(Repo& repo, ledger::Transaction transaction) {
  transaction.id = ledger::Uuid::new_v4();
  for (auto& entry : transaction.entries) {
    entry.id = ledger::Uuid::new_v4();
    entry.transaction_id = transaction.id;
  }
  if (auto added = ledger::add_transaction(repo.books, std::move(transaction)); !added) {
    return std::unexpected(added.error().error);
  }
  return empty_success();
}

// Entries the page added carry the all-zero id; they join this transaction. Entries already
// stored are kept exactly as received.
CommandResult update_transaction(Repo& repo, ledger::Transaction transaction) {
  for (auto& entry : transaction.entries) {
    if (!entry.id.is_nil()) continue;
    entry.id = ledger::Uuid::new_v4();
    entry.transaction_id = transaction.id;
  }
  const ledger::Uuid id = transaction.id;
  if (auto updated = ledger::update_transaction(repo.books, std::move(transaction)); !updated) {
    return std::unexpected(failure(updated.error(), has_transaction(repo, id)));
  }
  return empty_success();
}

CommandResult delete_transaction(Repo& repo, ledger::Uuid id) {
  if (auto deleted = ledger::delete_transaction(repo.books, id); !deleted) {
    return std::unexpected(failure(deleted.error(), has_transaction(repo, id)));
  }
  return empty_success();
}

}  // namespace quorvale::handlers::transaction
