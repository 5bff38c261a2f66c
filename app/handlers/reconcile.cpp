/*
 * Runs the ledger's marking and reconciling calls on the open books and sorts their failures into
 * NotFound and Failed. The kind is worked out only after a call has failed, by looking the id up
 * in the books; the message stays the ledger's own.
 */
#include "handlers/reconcile.hpp"

#include <algorithm>

#include "commands/reconcile_records.hpp"

namespace quorvale::handlers::reconcile {

namespace {

// An unknown account or entry is NotFound, so the page can tell it from a refusal.
CommandError failure(const Repo& repo, const ledger::Uuid& account_id, ledger::BooksError error) {
  // Only the account decides the kind: once it exists, whatever else the ledger objected to counts
  // as Failed.
  const bool known = repo.books.accounts.contains(account_id);
  return CommandError{known ? ErrorKind::Failed : ErrorKind::NotFound, std::move(error.error)};
}

}  // namespace

CommandResult set_entry_mark(Repo& repo, ledger::Uuid entry_id, ledger::EntryMark mark) {
  if (auto marked = ledger::set_entry_mark(repo.books, entry_id, mark); !marked) {
    // Entries live inside their transactions, so telling whether the id exists takes a scan
    // through them, paid for only when the mark was refused.
    const bool known = std::ranges::any_of(repo.books.transactions, [&](const auto& t) {
      return std::ranges::find(t.entries, entry_id, &ledger::Entry::id) != t.entries.end();
    });
    return std::unexpected(CommandError{known ? ErrorKind::Failed : ErrorKind::NotFound,
                                        std::move(marked.error().error)});
  }
  return empty_success();
}

CommandResult reconcile_preview(Repo& repo, ledger::ReconcileQuery query) {
  auto summary = ledger::reconcile_preview(repo.books, query);
  if (!summary) return std::unexpected(failure(repo, query.account_id, summary.error()));
  return to_json(*summary);
}

CommandResult reconcile(Repo& repo, ledger::ReconcileQuery query) {
  auto summary = ledger::reconcile(repo.books, query);
  if (!summary) return std::unexpected(failure(repo, query.account_id, summary.error()));
  return to_json(*summary);
}

}  // namespace quorvale::handlers::reconcile
