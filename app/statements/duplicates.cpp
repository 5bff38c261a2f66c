#include "statements/duplicates.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "statements/payee_key.hpp"

namespace quorvale::statements {

namespace {

// One entry of the books on the statement's account, as a statement row would show it.
struct Candidate {
  std::int32_t day = 0;
  ledger::Decimal amount;  // signed: positive is money in (a debit), as in a statement
  std::string payee;
  const ledger::Transaction* transaction = nullptr;
  bool claimed = false;
};

ledger::Decimal as_row_amount(const ledger::Entry& entry) {
  // A debit grows an asset and pays off a card: money into the account either way.
  return entry.entry_type == ledger::Side::Debit ? entry.amount : entry.amount.negated();
}

}  // namespace

std::vector<std::optional<DuplicateMatch>> find_duplicates(const ledger::Books& books,
                                                           std::span<const StatementRow> rows,
                                                           const ledger::Uuid& statement_account,
                                                           int window_days) {
  std::vector<Candidate> candidates;
  std::unordered_map<std::string_view, std::size_t> by_fitid;  // -> candidate
  for (const ledger::Transaction& transaction : books.transactions) {
    for (const ledger::Entry& entry : transaction.entries) {
      if (entry.account_id != statement_account) continue;
      candidates.push_back({entry.date.days_since_epoch(), as_row_amount(entry),
                            payee_key(entry.description), &transaction});
      break;  // one candidate a transaction
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.day < b.day; });
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (const auto& fitid = candidates[i].transaction->fitid) by_fitid.emplace(*fitid, i);
  }

  std::vector<std::optional<DuplicateMatch>> matches(rows.size());
  // FITIDs first, so a loose match never takes a transaction that a FITID names.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].reference.empty()) continue;
    const auto found = by_fitid.find(rows[r].reference);
    if (found == by_fitid.end() || candidates[found->second].claimed) continue;
    candidates[found->second].claimed = true;
    matches[r] = DuplicateMatch{candidates[found->second].transaction->id, DuplicateKind::Fitid};
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (matches[r]) continue;
    const StatementRow& row = rows[r];
    const std::int32_t day = row.date.days_since_epoch();
    const std::string payee = payee_key(row.description);
    const auto first =
        std::lower_bound(candidates.begin(), candidates.end(), day - window_days,
                         [](const Candidate& c, std::int32_t from) { return c.day < from; });
    Candidate* best = nullptr;
    for (auto c = first; c != candidates.end() && c->day <= day + window_days; ++c) {
      if (c->claimed || c->amount != row.amount) continue;
      const auto& fitid = c->transaction->fitid;
      if (fitid && !row.reference.empty() && *fitid != row.reference) continue;
      if (!same_payee(c->payee, payee)) continue;
      if (best == nullptr || std::abs(c->day - day) < std::abs(best->day - day)) best = &*c;
    }
    if (best == nullptr) continue;
    best->claimed = true;
    matches[r] = DuplicateMatch{best->transaction->id, DuplicateKind::Likely};
  }
  return matches;
}

}  // namespace quorvale::statements
