// Small builders shared by the ledger tests: readable ids, dates and amounts, and records; and
// the shared temporary folders and file helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ledger/books.hpp"
#include "test_support/files.hpp"
#include "test_support/temp_dir.hpp"

namespace ledger::testing_support {

// A fixed id whose last byte is `n`: "00000000-0000-0000-0000-0000000000NN".
inline Uuid id(std::uint8_t n) {
  std::array<std::uint8_t, 16> bytes{};
  bytes[15] = n;
  return Uuid(bytes);
}

inline Date day(std::string_view text) {
  auto date = Date::parse_iso(text);
  EXPECT_TRUE(date.has_value()) << text;
  return date.value_or(Date{});
}

inline Decimal amount(std::string_view text) {
  auto value = Decimal::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(Decimal{});
}

inline Account account(std::uint8_t n, std::string name, AccountType type,
                       std::string_view starting = "0") {
  return Account{id(n), std::move(name), type, amount("0"), amount(starting)};
}

inline Entry entry(std::uint8_t account_n, Side side, std::string_view value,
                   std::string_view date = "2023-01-01", std::string description = "") {
  Entry e;
  e.id = Uuid::new_v4();
  e.date = day(date);
  e.description = std::move(description);
  e.account_id = id(account_n);
  e.entry_type = side;
  e.amount = amount(value);
  return e;
}

inline Transaction transaction(std::uint8_t n, std::vector<Entry> entries,
                               TransactionStatus status = TransactionStatus::Recorded) {
  Transaction t;
  t.id = id(n);
  for (Entry& e : entries) e.transaction_id = t.id;
  t.entries = std::move(entries);
  t.status = status;
  return t;
}

// A transaction of two entries on one day: `debit_n` debited and `credit_n` credited `value`.
inline Transaction two_entry(std::uint8_t n, std::uint8_t debit_n, std::uint8_t credit_n,
                             std::string_view value, std::string_view date,
                             TransactionStatus status = TransactionStatus::Recorded) {
  return transaction(
      n, {entry(debit_n, Side::Debit, value, date), entry(credit_n, Side::Credit, value, date)},
      status);
}

// A schedule of two 10.00 lines: account `account_n` debited, `credit_n` credited.
inline Schedule schedule(std::uint8_t n, std::string_view start, ScheduleEnum period,
                         std::int64_t frequency = 1, std::uint8_t account_n = 1,
                         std::uint8_t credit_n = 2) {
  Schedule s;
  s.id = id(n);
  s.name = "Schedule " + std::to_string(n);
  s.period = period;
  s.frequency = frequency;
  s.start_date = day(start);
  s.entries = {ScheduleEntry{id(n), "Line one", id(account_n), Side::Debit, amount("10.00")},
               ScheduleEntry{id(n), "Line two", id(credit_n), Side::Credit, amount("10.00")}};
  return s;
}

// Books with two accounts and `count` two-entry transactions of varied dates, descriptions and
// amounts: large books for the file tests.
inline Books many_transactions(std::size_t count, std::string name = "Large") {
  Books books = Books::build_empty(std::move(name));
  add_account(books, account(1, "Bank", AccountType::Asset, "1000.00"));
  add_account(books, account(2, "Groceries", AccountType::Expense));
  books.transactions.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = std::to_string(i % 997) + "." + std::to_string(10 + i % 90);
    const std::string date = "20" + std::to_string(10 + i % 20) + "-0" + std::to_string(1 + i % 9) +
                             "-1" + std::to_string(i % 10);
    const std::string description = "Market " + std::to_string(i);
    Transaction t = transaction(0, {entry(2, Side::Debit, value, date, description),
                                    entry(1, Side::Credit, value, date, description)});
    t.id = Uuid::new_v4();
    for (Entry& e : t.entries) e.transaction_id = t.id;
    books.transactions.push_back(std::move(t));
  }
  return books;
}

// Folders and files as every test program has them.
using test_support::names_in;
using test_support::paths_in;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

}  // namespace ledger::testing_support
