// The books' accounts and transactions: every change is checked first, so a failed operation
// leaves the books as they were.
#include "ledger/books.hpp"

#include <algorithm>
#include <string>

#include "ledger/reconcile.hpp"

namespace ledger {

Books Books::build_empty(std::string name) {
  Books books;
  books.id = Uuid::new_v4();
  books.name = std::move(name);
  books.version = kBooksVersion;
  return books;
}

void add_account(Books& books, Account account) {
  const Uuid id = account.id;
  books.accounts.insert_or_assign(id, std::move(account));
}

std::expected<void, BooksError> delete_account(Books& books, const Uuid& id) {
  const auto found = books.accounts.find(id);
  if (found == books.accounts.end()) {
    return std::unexpected(BooksError::from_str("Account " + id.to_string() + " not found."));
  }
  for (const Transaction& transaction : books.transactions) {
    for (const Entry& entry : transaction.entries) {
      if (entry.account_id == id) {
        return std::unexpected(BooksError::from_str("Account " + id.to_string() +
                                                    " can not be deleted as it has transactions."));
      }
    }
  }
  // A rule left pointing at a missing account would send imported rows nowhere.
  const auto rules_using = std::ranges::count_if(books.rules, [&](const Rule& rule) {
    return rule.account_id == id || rule.statement_account_id == id;
  });
  if (rules_using > 0) {
    const std::string rules = rules_using == 1 ? " import rule uses it." : " import rules use it.";
    return std::unexpected(BooksError::from_str("Account " + id.to_string() +
                                                " can not be deleted as " +
                                                std::to_string(rules_using) + rules));
  }
  books.accounts.erase(found);
  // A budget is nothing without its account.
  std::erase_if(books.budgets, [&](const Budget& b) { return b.account_id == id; });
  return {};
}

std::vector<Account> accounts(const Books& books) {
  std::vector<Account> list;
  list.reserve(books.accounts.size());
  for (const auto& [id, account] : books.accounts) list.push_back(account);
  // std::string compares as unsigned bytes, so "Bank" sorts before "bank" and "Bank" before
  // "Bank 2".
  std::stable_sort(list.begin(), list.end(), [](const Account& a, const Account& b) {
    if (a.account_type != b.account_type) return a.account_type < b.account_type;
    return a.name < b.name;
  });
  return list;
}

std::expected<void, BooksError> validate_transaction(const Books& books,
                                                     const std::vector<Entry>& entries) {
  static constexpr const char* kDoubleEntry =
      "A transaction needs at least two entries (double entry required is on).";
  const bool double_entry = books.settings.require_double_entry;
  if (entries.empty()) {
    return std::unexpected(BooksError::from_str(
        double_entry ? kDoubleEntry : "A transaction must have at least one entry"));
  }
  for (const Entry& entry : entries) {
    if (!books.accounts.contains(entry.account_id)) {
      return std::unexpected(
          BooksError::from_str("Account not found for id: " + entry.account_id.to_string()));
    }
  }
  if (entries.size() == 1 && double_entry) {
    return std::unexpected(BooksError::from_str(kDoubleEntry));
  }
  return {};
}

std::expected<void, BooksError> add_transaction(Books& books, Transaction transaction) {
  if (auto valid = validate_transaction(books, transaction.entries); !valid) return valid;
  keep_marks(nullptr, transaction);
  books.transactions.push_back(std::move(transaction));
  return {};
}

namespace {

std::vector<Transaction>::iterator find_transaction(std::vector<Transaction>& list,
                                                    const Uuid& id) {
  return std::find_if(list.begin(), list.end(),
                      [&](const Transaction& transaction) { return transaction.id == id; });
}

}  // namespace

std::expected<void, BooksError> update_transaction(Books& books, Transaction transaction) {
  if (auto valid = validate_transaction(books, transaction.entries); !valid) return valid;
  const auto found = find_transaction(books.transactions, transaction.id);
  if (found == books.transactions.end()) {
    return std::unexpected(BooksError::from_str("Transaction not found"));
  }
  // The FITID names the bank's record, not its wording: an edit from a caller that never saw
  // it (the transaction editor) keeps it, so a re-import still finds the transaction.
  if (!transaction.fitid) transaction.fitid = std::move(found->fitid);
  // Likewise the marks: an edit never undoes what the bank confirmed.
  keep_marks(&*found, transaction);
  *found = std::move(transaction);
  return {};
}

std::expected<void, BooksError> delete_transaction(Books& books, const Uuid& id) {
  const auto found = find_transaction(books.transactions, id);
  if (found == books.transactions.end()) {
    return std::unexpected(BooksError::from_str("Transaction " + id.to_string() + " not found."));
  }
  books.transactions.erase(found);
  return {};
}

const std::vector<Transaction>& transactions(const Books& books) { return books.transactions; }

std::optional<Transaction> transaction(const Books& books, const Uuid& id) {
  const auto found = std::find_if(books.transactions.begin(), books.transactions.end(),
                                  [&](const Transaction& t) { return t.id == id; });
  if (found == books.transactions.end()) return std::nullopt;
  return *found;
}

}  // namespace ledger
