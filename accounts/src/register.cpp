// Account registers: what was posted to one account, in date order, each line carrying the
// account's running balance after it. Computed afresh on every call from copies.
#include <algorithm>
#include <cstdint>

#include "ledger/books.hpp"

namespace ledger {

namespace {

std::expected<const Account*, BooksError> find_account(const Books& books, const Uuid& id) {
  const auto found = books.accounts.find(id);
  if (found == books.accounts.end()) {
    return std::unexpected(BooksError::from_str("Account not found for id " + id.to_string()));
  }
  return &found->second;
}

// A transaction's place in the register: a date and its stored position. Sorting these small
// keys (position breaking ties, which makes the order stable) and copying afterwards touches
// each matching transaction once.
struct Placed {
  Date date;
  std::uint32_t position;
};

void sort_placed(std::vector<Placed>& placed) {
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.position < b.position;
  });
}

}  // namespace

std::expected<std::vector<Entry>, BooksError> account_entries(const Books& books,
                                                              const Uuid& account_id) {
  const auto account = find_account(books, account_id);
  if (!account) return std::unexpected(account.error());

  // Transactions are placed by their first entry's date here, not by the account's own entry.
  const std::vector<Transaction>& stored = books.transactions;
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto& entries = stored[i].entries;
    const bool posts = std::any_of(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.account_id == account_id; });
    if (posts) placed.push_back({entries.front().date, static_cast<std::uint32_t>(i)});
  }
  sort_placed(placed);

  std::vector<Entry> result;
  result.reserve(placed.size());
  Decimal balance = (*account)->starting_balance;
  for (const Placed& p : placed) {
    for (const Entry& entry : stored[p.position].entries) {
      if (entry.account_id != account_id) continue;
      Entry copy = entry;
      auto next = update_balance(copy, balance, **account);
      if (!next) return std::unexpected(next.error());
      balance = *next;
      result.push_back(std::move(copy));
    }
  }
  // Entries move to their own dates; their balances stay those of transaction order.
  std::stable_sort(result.begin(), result.end(),
                   [](const Entry& a, const Entry& b) { return a.date < b.date; });
  return result;
}

std::expected<std::vector<Transaction>, BooksError> account_transactions(const Books& books,
                                                                         const Uuid& account_id) {
  const auto account = find_account(books, account_id);
  if (!account) return std::unexpected(account.error());

  // Each transaction is placed by the date of its first entry on this account.
  const std::vector<Transaction>& stored = books.transactions;
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    for (const Entry& entry : stored[i].entries) {
      if (entry.account_id == account_id) {
        placed.push_back({entry.date, static_cast<std::uint32_t>(i)});
        break;
      }
    }
  }
  sort_placed(placed);

  std::vector<Transaction> result;
  result.reserve(placed.size());
  Decimal balance = (*account)->starting_balance;
  for (const Placed& p : placed) {
    Transaction copy = stored[p.position];
    for (Entry& entry : copy.entries) {
      if (entry.account_id != account_id) continue;
      auto next = update_balance(entry, balance, **account);
      if (!next) return std::unexpected(next.error());
      balance = *next;
    }
    result.push_back(std::move(copy));
  }
  return result;
}

}  // namespace ledger
