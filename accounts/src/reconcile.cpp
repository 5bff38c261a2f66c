// Cleared and reconciled marks, and the reconciliation of an account against a statement.
#include "ledger/reconcile.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "register_places.hpp"

namespace ledger {

namespace {

// Same wording as next_balance uses, so an overflow reads alike whether an entry's effect or a sum
// of effects is too large.
BooksError too_large(const Account& account) {
  return BooksError::from_str("The balance of account " + account.name + " is too large to hold");
}

// Scans every transaction in stored order. The pointer leads into `books` itself, so it holds only
// until a transaction or entry list there is resized; null when no entry has the id.
Entry* find_entry(Books& books, const Uuid& entry_id) {
  for (Transaction& transaction : books.transactions) {
    for (Entry& entry : transaction.entries) {
      if (entry.id == entry_id) return &entry;
    }
  }
  return nullptr;
}

// A reconciled entry falls back to Cleared, not Uncleared; the other marks stay as they are. The
// date and amount go in every case, since they mean something only beside a Reconciled mark.
void forget_reconciliation(Entry& entry) {
  if (entry.mark == EntryMark::Reconciled) entry.mark = EntryMark::Cleared;
  entry.reconciled_on.reset();
  entry.reconciled_amount.reset();
}

}  // namespace

std::expected<void, BooksError> set_entry_mark(Books& books, const Uuid& entry_id, EntryMark mark) {
  // An entry marked here would lack the date and amount that reconcile() records along with the
  // mark.
  if (mark == EntryMark::Reconciled) {
    return std::unexpected(BooksError::from_str("Only a reconciliation marks an entry reconciled"));
  }
  Entry* entry = find_entry(books, entry_id);
  if (entry == nullptr) {
    return std::unexpected(BooksError::from_str("Entry " + entry_id.to_string() + " not found"));
  }
  // Opening balances are summed from reconciled entries, so taking the mark off here would shift
  // the start of the next reconciliation.
  if (entry->mark == EntryMark::Reconciled) {
    return std::unexpected(BooksError::from_str(
        "Entry " + entry_id.to_string() + " is reconciled; only a reconciliation changes it"));
  }
  entry->mark = mark;
  return {};
}

// For an entry already stored under the same id, the stored mark wins over whatever `incoming`
// carries. A null `stored` means that every entry is treated as new.
void keep_marks(const Transaction* stored, Transaction& incoming) {
  for (Entry& entry : incoming.entries) {
    const Entry* before = nullptr;
    if (stored != nullptr) {
      const auto found = std::ranges::find(stored->entries, entry.id, &Entry::id);
      if (found != stored->entries.end()) before = &*found;
    }
    if (before != nullptr && before->account_id != entry.account_id) {
      // Moved to another account: that account's bank has confirmed nothing of it.
      entry.mark = EntryMark::Uncleared;
      entry.reconciled_on.reset();
      entry.reconciled_amount.reset();
    } else if (before != nullptr) {
      entry.mark = before->mark;
      entry.reconciled_on = before->reconciled_on;
      // The amount as reconciled is kept even when the entry's own amount was edited;
      // summarise_reconciled finds the edit by comparing the two.
      entry.reconciled_amount = before->reconciled_amount;
    } else {
      forget_reconciliation(entry);
    }
  }
}

// Posting to a zero balance gives the signed effect: a debit of 50 is +50 on an asset account and
// -50 on a liability account.
std::expected<Decimal, BooksError> effect_on(const Entry& entry, const Account& account) {
  return next_balance(entry, Decimal{}, account);
}

namespace {

// An entry is a candidate while the bank has not yet agreed to it in a reconciliation.
bool is_candidate(const Entry& entry, const Uuid& account_id, Date statement_date) {
  return posts_to(entry, account_id) && entry.mark != EntryMark::Reconciled &&
         entry.date <= statement_date;
}

std::expected<void, BooksError> add_to(Decimal& sum, const Decimal& amount,
                                       const Account& account) {
  auto total = add(sum, amount);
  if (!total) return std::unexpected(too_large(account));
  sum = *total;
  return {};
}

// Where the reconciliation starts, and what changed since the last one.
std::expected<void, BooksError> summarise_reconciled(const Books& books, const Uuid& account_id,
                                                     const Account& account,
                                                     ReconcileSummary& summary) {
  summary.opening = account.starting_balance;
  // Two sums run side by side: `opening` at today's amounts, `as_reconciled` at the amounts last
  // agreed. Starting at 100 with an entry reconciled at 50 and since edited to 70, they reach 170
  // and 150.
  Decimal as_reconciled = account.starting_balance;
  for (const Transaction& transaction : books.transactions) {
    for (const Entry& entry : transaction.entries) {
      if (!posts_to(entry, account_id) || entry.mark != EntryMark::Reconciled) continue;
      auto now = effect_on(entry, account);
      if (!now) return std::unexpected(now.error());
      // With no recorded amount the entry counts as unchanged.
      const Decimal was = entry.reconciled_amount.value_or(*now);
      if (auto added = add_to(summary.opening, *now, account); !added) return added;
      if (auto added = add_to(as_reconciled, was, account); !added) return added;
      if (was != *now) summary.changed.push_back({entry, was, *now});
    }
  }
  summary.last_date = account.reconciled_date;
  summary.last_balance = account.reconciled_balance;
  if (account.reconciled_balance) {
    summary.opening_agrees = summary.opening == *account.reconciled_balance;
    // What the changed entries cannot account for, such as a reconciled entry no longer in the
    // books or an edited starting balance. With 150 reconciled and `as_reconciled` at 150 it is
    // zero, even though an opening of 170 does not agree.
    auto unexplained = sub(*account.reconciled_balance, as_reconciled);
    if (!unexplained) return std::unexpected(too_large(account));
    summary.unexplained = *unexplained;
  }
  std::ranges::stable_sort(summary.changed, {}, [](const ChangedEntry& c) { return c.entry.date; });
  return {};
}

}  // namespace

std::expected<ReconcileSummary, BooksError> reconcile_preview(const Books& books,
                                                              const ReconcileQuery& query) {
  const auto found = find_account(books, query.account_id);
  if (!found) return std::unexpected(found.error());
  const Account& account = **found;
  // A statement dated the same day as the last reconciliation is accepted.
  if (account.reconciled_date && query.statement_date < *account.reconciled_date) {
    return std::unexpected(BooksError::from_str(
        "The statement date " + query.statement_date.to_string() +
        " is before the last reconciliation, on " + account.reconciled_date->to_string()));
  }
  ReconcileSummary summary;
  if (auto done = summarise_reconciled(books, query.account_id, account, summary); !done) {
    return std::unexpected(done.error());
  }
  for (const Transaction& transaction : books.transactions) {
    for (const Entry& entry : transaction.entries) {
      if (!is_candidate(entry, query.account_id, query.statement_date)) continue;
      auto effect = effect_on(entry, account);
      if (!effect) return std::unexpected(effect.error());
      summary.candidates.push_back({entry, *effect});
    }
  }
  std::ranges::stable_sort(summary.candidates, {},
                           [](const ReconcileCandidate& c) { return c.entry.date; });

  // The map points into summary.candidates, so it is built only after the sort, and that vector
  // must not grow or be reordered while the map is in use.
  std::unordered_map<Uuid, const ReconcileCandidate*> by_id;
  for (const ReconcileCandidate& candidate : summary.candidates) {
    by_id.emplace(candidate.entry.id, &candidate);
  }
  std::unordered_set<Uuid> counted;
  summary.cleared_balance = summary.opening;
  for (const Uuid& id : query.ticked) {
    const auto candidate = by_id.find(id);
    // One unusable tick refuses the whole request: an unknown id, another account's entry, one
    // already reconciled or one dated after the statement.
    if (candidate == by_id.end()) {
      return std::unexpected(BooksError::from_str(
          "Entry " + id.to_string() + " cannot be reconciled on " +
          query.statement_date.to_string() +
          ": it is not an uncleared or cleared entry of the account dated by then"));
    }
    if (!counted.insert(id).second) continue;  // a tick given twice counts once
    if (auto added = add_to(summary.cleared_balance, candidate->second->effect, account); !added) {
      return std::unexpected(added.error());
    }
  }
  // From an opening of 100, ticks of +50 and -20 give 130; a closing balance of 130 then leaves
  // zero, and 135 leaves 5.
  auto difference = sub(query.closing_balance, summary.cleared_balance);
  if (!difference) return std::unexpected(too_large(account));
  summary.difference = *difference;
  return summary;
}

// Everything that can be refused is refused before the first write, so an error leaves the books
// as they were.
std::expected<ReconcileSummary, BooksError> reconcile(Books& books, const ReconcileQuery& query) {
  auto summary = reconcile_preview(books, query);
  if (!summary) return summary;
  if (!summary->difference.is_zero()) {
    return std::unexpected(
        BooksError::from_str("The difference is " + summary->difference.to_string() +
                             "; a reconciliation finishes at a difference of zero"));
  }
  Account& account = books.accounts.at(query.account_id);
  const std::unordered_set<Uuid> ticked(query.ticked.begin(), query.ticked.end());
  for (Transaction& transaction : books.transactions) {
    for (Entry& entry : transaction.entries) {
      if (!posts_to(entry, query.account_id)) continue;
      const bool take = entry.mark != EntryMark::Reconciled && ticked.contains(entry.id);
      if (entry.mark != EntryMark::Reconciled && !take) continue;
      // Checked by the preview: every effect here fits.
      const Decimal now = *effect_on(entry, account);
      if (take) {
        entry.mark = EntryMark::Reconciled;
        entry.reconciled_on = query.statement_date;
      }
      // Entries reconciled earlier are refreshed too, though they keep their old date. The opening
      // balance counted them at today's amounts, so without this the next summary would report the
      // same edits again and show them as unexplained against the new balance.
      entry.reconciled_amount = now;
    }
  }
  account.reconciled_date = query.statement_date;
  account.reconciled_balance = query.closing_balance;
  // Worked out before the account was updated, so last_date and last_balance still describe the
  // previous reconciliation.
  return summary;
}

}  // namespace ledger
