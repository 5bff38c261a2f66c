// The books' accounts by id, kept in one stable order: the order they were read or added in.
// A save writes them in this order, so adding one account changes one place in the file and a
// file ordered by hand keeps its order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ledger/records.hpp"
#include "ledger/uuid.hpp"

namespace ledger {

class AccountTable {
 public:
  // An id is never changed through an iterator: the index below is keyed by it.
  using value_type = std::pair<Uuid, Account>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return rows_.begin(); }
  iterator end() { return rows_.end(); }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }

  iterator find(const Uuid& id) {
    const auto at = index_.find(id);
    return at == index_.end() ? rows_.end()
                              : rows_.begin() + static_cast<std::ptrdiff_t>(at->second);
  }
  const_iterator find(const Uuid& id) const {
    const auto at = index_.find(id);
    return at == index_.end() ? rows_.end()
                              : rows_.begin() + static_cast<std::ptrdiff_t>(at->second);
  }
  bool contains(const Uuid& id) const { return index_.contains(id); }
  // Throws std::out_of_range for an unknown id, as the standard maps do; for tests and tools.
  const Account& at(const Uuid& id) const { return rows_.at(index_.at(id)).second; }
  Account& at(const Uuid& id) { return rows_.at(index_.at(id)).second; }

  // A known id keeps its place; a new one goes last.
  void insert_or_assign(const Uuid& id, Account account) {
    if (const auto at = index_.find(id); at != index_.end()) {
      rows_[at->second].second = std::move(account);
      return;
    }
    index_.emplace(id, rows_.size());
    rows_.emplace_back(id, std::move(account));
  }
  // Adds only a new id, last; a known one is left as it is.
  bool emplace(const Uuid& id, Account account) {
    if (index_.contains(id)) return false;
    insert_or_assign(id, std::move(account));
    return true;
  }
  // The accounts after it move up one place; their order stays.
  iterator erase(const_iterator position) {
    const auto at = static_cast<std::size_t>(position - rows_.cbegin());
    index_.erase(position->first);
    const auto next = rows_.erase(position);
    for (std::size_t i = at; i < rows_.size(); ++i) index_[rows_[i].first] = i;
    return next;
  }

  // The same accounts under the same ids, whatever their order: order is how they are
  // written, not what the books hold.
  friend bool operator==(const AccountTable& a, const AccountTable& b) {
    if (a.size() != b.size()) return false;
    return std::ranges::all_of(a.rows_, [&](const value_type& row) {
      const auto other = b.find(row.first);
      return other != b.end() && other->second == row.second;
    });
  }

 private:
  std::vector<value_type> rows_;
  std::unordered_map<Uuid, std::size_t> index_;  // id -> its row
};

}  // namespace ledger
