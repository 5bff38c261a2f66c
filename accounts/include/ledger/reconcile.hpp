// Reconciling an account against a bank statement: entries are marked cleared as the bank
// confirms them, and a reconciliation checks the cleared ones against the statement's closing
// balance, then marks them reconciled. What a reconciliation agreed with is remembered, so a
// later change of a reconciled entry is found, not silently absorbed.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "ledger/books.hpp"

namespace ledger {

// Toggles an entry between Uncleared and Cleared. Refused for a reconciled entry (only a
// reconciliation sets or keeps that mark) and for Reconciled as the mark asked for:
//   "Entry <id> not found", "Entry <id> is reconciled; only a reconciliation changes it",
//   "Only a reconciliation marks an entry reconciled"
std::expected<void, BooksError> set_entry_mark(Books& books, const Uuid& entry_id, EntryMark mark);

// What an edit may not do to the marks: entries already stored keep theirs (and what their
// reconciliation remembered) whatever the caller sends; new entries may arrive cleared but
// never reconciled. `stored` is none for a new transaction.
void keep_marks(const Transaction* stored, Transaction& incoming);

// What an entry adds to its account's balance: its amount, negative off the normal side.
std::expected<Decimal, BooksError> effect_on(const Entry& entry, const Account& account);

// A reconciled entry that no longer adds what it added when it was reconciled.
struct ChangedEntry {
  Entry entry;  // as it is now
  Decimal was;  // what it added then
  Decimal now;  // what it adds now
};

// An entry the statement may confirm, with what it adds to the balance.
struct ReconcileCandidate {
  Entry entry;
  Decimal effect;
};

struct ReconcileQuery {
  Uuid account_id;
  Date statement_date;
  Decimal closing_balance;
  std::vector<Uuid> ticked;  // entry ids, each one of the candidates
};

struct ReconcileSummary {
  // The starting balance plus every reconciled entry as it is now: where this reconciliation
  // starts.
  Decimal opening;
  std::optional<Date> last_date;        // the account's last reconciliation, if any
  std::optional<Decimal> last_balance;  // and the balance it agreed with
  // Whether `opening` is the last reconciled balance (true when never reconciled).
  bool opening_agrees = true;
  std::vector<ChangedEntry> changed;  // reconciled entries changed since
  // What the changes listed do not explain: reconciled entries deleted or moved away, or a
  // changed starting balance. Zero when the opening agrees.
  Decimal unexplained;
  // The uncleared and cleared entries dated on or before the statement date, in register order.
  std::vector<ReconcileCandidate> candidates;
  Decimal cleared_balance;  // opening plus the ticked candidates
  Decimal difference;       // the closing balance less the cleared balance
};

// The reconciliation as it stands. Refused for an unknown account, a ticked id that is not a
// candidate ("Entry <id> cannot be reconciled on 2026-01-31: …"), a statement date before the
// last reconciliation, and sums too large to hold.
std::expected<ReconcileSummary, BooksError> reconcile_preview(const Books& books,
                                                              const ReconcileQuery& query);

// Finishes the reconciliation when its difference is zero: the ticked entries become
// reconciled on the statement date, every reconciled entry of the account takes what it adds
// now as what it was reconciled at (the statement has just agreed with it), and the account
// remembers the date and the closing balance. Otherwise refused, changing nothing:
//   "The difference is 12.50; a reconciliation finishes at a difference of zero"
std::expected<ReconcileSummary, BooksError> reconcile(Books& books, const ReconcileQuery& query);

}  // namespace ledger
