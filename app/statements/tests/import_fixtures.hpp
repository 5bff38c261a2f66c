// Small invented books and statement rows for the import tests: readable ids, an everyday
// account, a card, and the accounts money goes to.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/books.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements::fixtures {

// Builds small in-memory books and statement rows from short literals, so that a test can state a
// whole case in a few lines. One small number stands for a ledger id: it goes into the last of 16
// otherwise zero bytes, and accounts and transactions are both numbered this way. The household
// supplies the accounts, a test puts moved transactions into it, and rows play the bank's side of
// the comparison.
inline ledger::Uuid id(std::uint8_t n) {
  std::array<std::uint8_t, 16> bytes{};
  bytes[15] = n;
  return ledger::Uuid(bytes);
}

inline constexpr std::uint8_t kBank = 1, kCard = 2, kGroceries = 3, kFuel = 4, kSalary = 5,
                              kDining = 6;

// Unwraps the parse result without a check, as money does below, so pass only literals known to be
// valid.
inline ledger::Date date(std::string_view iso) { return ledger::Date::parse_iso(iso).value(); }
inline ledger::Decimal money(std::string_view text) { return ledger::Decimal::parse(text).value(); }

// An account needs both a constant above and a line in this table; without the line, entries
// naming it would point to an account the books do not hold.
inline ledger::Books household() {
  ledger::Books books = ledger::Books::build_empty("Household");
  const struct {
    std::uint8_t n;
    const char* name;
    ledger::AccountType type;
  } accounts[] = {
      {kBank, "Bank", ledger::AccountType::Asset},
      {kCard, "Card", ledger::AccountType::Liability},
      {kGroceries, "Groceries", ledger::AccountType::Expense},
      {kFuel, "Fuel", ledger::AccountType::Expense},
      {kSalary, "Salary", ledger::AccountType::Revenue},
      {kDining, "Dining", ledger::AccountType::Expense},
  };
  for (const auto& a : accounts) {
    ledger::Account account;
    account.id = id(a.n);
    account.name = a.name;
    account.account_type = a.type;
    ledger::add_account(books, account);
  }
  return books;
}

// A transaction of `amount` from `from` (credited) to `to` (debited), both entries described
// alike, as a hand entry or an earlier import leaves it.
inline ledger::Transaction moved(std::uint8_t n, std::string_view day, std::string_view amount,
                                 std::uint8_t from, std::uint8_t to, std::string description) {
  ledger::Transaction t;
  t.id = id(n);
  t.status = ledger::TransactionStatus::Recorded;
  // Credit comes first, so entries[0] belongs to `from` and entries[1] to `to`. The side alone
  // gives the direction, as both entries carry the same amount.
  for (const auto& [account, side] :
       {std::pair{from, ledger::Side::Credit}, std::pair{to, ledger::Side::Debit}}) {
    ledger::Entry e;
    e.id = id(static_cast<std::uint8_t>(n + 100 + (side == ledger::Side::Debit)));
    e.transaction_id = t.id;
    e.date = date(day);
    e.description = description;
    e.account_id = id(account);
    e.entry_type = side;
    e.amount = money(amount);
    t.entries.push_back(e);
  }
  return t;
}

// The sign matters here, unlike in moved: "-61.04" is money leaving the account. Fields not set
// below keep their defaults.
inline StatementRow row(std::string_view day, std::string_view amount, std::string description,
                        std::string reference = "") {
  StatementRow r;
  r.date = date(day);
  r.amount = money(amount);
  r.description = std::move(description);
  r.reference = std::move(reference);
  return r;
}

}  // namespace quorvale::statements::fixtures
