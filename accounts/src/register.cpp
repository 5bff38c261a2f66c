// Account registers: what was posted to one account, in date order, each line carrying the
// account's running balance after it. Computed afresh on every call from copies.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ledger/books.hpp"
#include "register_places.hpp"

namespace ledger {

std::expected<const Account*, BooksError> find_account(const Books& books, const Uuid& id) {
  const auto found = books.accounts.find(id);
  if (found == books.accounts.end()) {
    return std::unexpected(BooksError::from_str("Account not found for id " + id.to_string()));
  }
  return &found->second;
}

namespace {

// A transaction's place in the register packed into one integer: its date above its stored
// position, so ordering the keys touches no transaction. (A position always fits 32 bits:
// four billion transactions would not fit in memory.)
std::uint64_t place(Date date, std::size_t position) {
  const auto day = static_cast<std::uint32_t>(date.days_since_epoch()) ^ 0x80000000u;
  return (std::uint64_t{day} << 32) | static_cast<std::uint32_t>(position);
}

}  // namespace

std::size_t position_of(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

Date date_of(std::uint64_t key) {
  return Date::from_days(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32) ^ 0x80000000u));
}

namespace {

// Orders the keys by date. They arrive in stored order, so a stable sort on the date half
// alone keeps ties in stored order: counting sort on the day offset from the earliest day,
// eleven bits a pass (one pass for books spanning under 2048 days).
void sort_places(std::vector<std::uint64_t>& places) {
  // Registers of books kept in date order are common, and already in place.
  if (std::is_sorted(places.begin(), places.end())) return;
  const auto day_of = [](std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); };
  std::uint32_t first = day_of(places.front());
  std::uint32_t last = first;
  for (const std::uint64_t key : places) {
    first = std::min(first, day_of(key));
    last = std::max(last, day_of(key));
  }
  const std::uint32_t span = last - first;
  constexpr unsigned kBits = 11;
  std::vector<std::uint64_t> sorted(places.size());
  unsigned shift = 0;
  do {
    std::array<std::size_t, (1u << kBits) + 1> start{};
    const auto digit = [&](std::uint64_t key) {
      return ((day_of(key) - first) >> shift) & ((1u << kBits) - 1);
    };
    for (const std::uint64_t key : places) ++start[digit(key) + 1];
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (const std::uint64_t key : places) sorted[start[digit(key)]++] = key;
    places.swap(sorted);
    shift += kBits;
  } while (shift < 32 && (span >> shift) != 0);
}

// Copying in date order reads the stored transactions out of order; fetching a few ahead
// hides most of the memory latency. Forced inline: as a call of its own the compiler sees
// no effect and drops it.
[[gnu::always_inline]] inline void prefetch_ahead(const std::vector<Transaction>& stored,
                                                  const std::vector<std::uint64_t>& places,
                                                  std::size_t k) {
  const std::size_t n = places.size();
  if (k + 16 < n) __builtin_prefetch(&stored[position_of(places[k + 16])]);
  if (k + 8 < n) {
    const auto& entries = stored[position_of(places[k + 8])].entries;
    const char* at = reinterpret_cast<const char*>(entries.data());
    const char* end = reinterpret_cast<const char*>(entries.data() + entries.size());
    for (; at < end; at += 64) __builtin_prefetch(at);
  }
  if (k + 4 < n) {
    for (const Entry& entry : stored[position_of(places[k + 4])].entries) {
      __builtin_prefetch(entry.description.data());
    }
  }
}

}  // namespace

std::vector<std::uint64_t> sorted_places(const std::vector<Transaction>& stored,
                                         const Uuid& account_id, PlacedBy placed_by) {
  std::vector<std::uint64_t> places;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto& entries = stored[i].entries;
    const auto on_account = std::find_if(entries.begin(), entries.end(),
                                         [&](const Entry& e) { return posts_to(e, account_id); });
    if (on_account == entries.end()) continue;
    const Date date = placed_by == PlacedBy::FirstEntry ? entries.front().date : on_account->date;
    places.push_back(place(date, i));
  }
  sort_places(places);
  return places;
}

std::expected<std::vector<Entry>, BooksError> account_entries(const Books& books,
                                                              const Uuid& account_id) {
  const auto account = find_account(books, account_id);
  if (!account) return std::unexpected(account.error());

  // Transactions are placed by their first entry's date here, not by the account's own entry.
  const std::vector<Transaction>& stored = books.transactions;
  const auto places = sorted_places(stored, account_id, PlacedBy::FirstEntry);

  std::vector<Entry> result;
  result.reserve(places.size());
  Decimal balance = (*account)->starting_balance;
  for (std::size_t k = 0; k < places.size(); ++k) {
    prefetch_ahead(stored, places, k);
    for (const Entry& entry : stored[position_of(places[k])].entries) {
      if (!posts_to(entry, account_id)) continue;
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

namespace {

// The register's rows from `stored`, copied or (from books that are let go of) moved.
template <class Stored>
std::expected<std::vector<Transaction>, BooksError> transactions_of(const Books& books,
                                                                    Stored& stored,
                                                                    const Uuid& account_id) {
  const auto account = find_account(books, account_id);
  if (!account) return std::unexpected(account.error());

  // Each transaction is placed by the date of its first entry on this account.
  const auto places = sorted_places(stored, account_id, PlacedBy::EntryOnAccount);

  std::vector<Transaction> result;
  result.reserve(places.size());
  for (std::size_t k = 0; k < places.size(); ++k) {
    prefetch_ahead(stored, places, k);
    if constexpr (std::is_const_v<Stored>) {
      result.push_back(stored[position_of(places[k])]);
    } else {
      result.push_back(std::move(stored[position_of(places[k])]));
    }
  }
  Decimal balance = (*account)->starting_balance;
  for (Transaction& row : result) {
    auto carried = carry_balance(row, account_id, **account, balance);
    if (!carried) return std::unexpected(carried.error());
  }
  return result;
}

}  // namespace

std::expected<std::vector<Transaction>, BooksError> account_transactions(const Books& books,
                                                                         const Uuid& account_id) {
  return transactions_of(books, books.transactions, account_id);
}

std::expected<std::vector<Transaction>, BooksError> account_transactions(Books&& books,
                                                                         const Uuid& account_id) {
  return transactions_of(books, books.transactions, account_id);
}

}  // namespace ledger
