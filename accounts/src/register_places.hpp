// What the registers share (register.cpp, register_window.cpp): finding the account and
// ordering the transactions that post to it by date without copying any of them.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <type_traits>
#include <vector>

#include "ledger/books.hpp"

namespace ledger {

std::expected<const Account*, BooksError> find_account(const Books& books, const Uuid& id);

inline bool posts_to(const Entry& entry, const Uuid& account_id) {
  // A fixed-size compare the compiler turns into two word compares.
  return std::memcmp(entry.account_id.bytes().data(), account_id.bytes().data(), 16) == 0;
}

// Carries `balance` through the transaction's entries on the account, in order. On a copy of
// the transaction (not const), each of those entries also takes its running balance.
template <class T>
requires std::same_as<std::remove_const_t<T>, Transaction> std::expected<void, BooksError>
carry_balance(T& transaction, const Uuid& account_id, const Account& account, Decimal& balance) {
  for (auto& entry : transaction.entries) {
    if (!posts_to(entry, account_id)) continue;
    auto next = [&] {
      if constexpr (std::is_const_v<T>) {
        return next_balance(entry, balance, account);
      } else {
        return update_balance(entry, balance, account);
      }
    }();
    if (!next) return std::unexpected(next.error());
    balance = *next;
  }
  return {};
}

// Carries the account's cleared balance (what the bank has confirmed: cleared and reconciled
// entries) through the transaction's entries on the account.
inline std::expected<void, BooksError> carry_cleared(const Transaction& transaction,
                                                     const Uuid& account_id, const Account& account,
                                                     Decimal& cleared) {
  for (const Entry& entry : transaction.entries) {
    if (entry.mark == EntryMark::Uncleared || !posts_to(entry, account_id)) continue;
    auto next = next_balance(entry, cleared, account);
    if (!next) return std::unexpected(next.error());
    cleared = *next;
  }
  return {};
}

// What places a transaction in an account's register: the date of its first entry, or of its
// first entry on the account.
enum class PlacedBy { FirstEntry, EntryOnAccount };

// The places of the stored transactions that post to the account, in date order: each one
// the transaction's date above its stored position.
std::vector<std::uint64_t> sorted_places(const std::vector<Transaction>& stored,
                                         const Uuid& account_id, PlacedBy placed_by);

std::size_t position_of(std::uint64_t key);
Date date_of(std::uint64_t key);

}  // namespace ledger
