/*
 * Checks how an account's postings are read back in date order with a running balance worked out
 * at reading time. The fixture holds a small set of books; tests store transactions, often out of
 * date order, and read them as whole transactions or as the account's own entries only. The
 * balance runs from the account's starting balance and is written into the returned rows, not into
 * the stored ones. The two forms can place a transaction by different dates, so their balances may
 * differ. An unknown account or a balance too large to hold comes back as an error from both.
 */
#include <gtest/gtest.h>

#include "ledger/books.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// Keeps one item per entry, with "none" where there is no balance, so positions in the result
// match positions in the transaction.
std::vector<std::string> balances(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.balance ? e.balance->to_string() : "none");
  return out;
}

// Bank (1, asset, starts at 100), Income (2, revenue), Groceries (3, expense), Loan (4,
// liability).
class RegisterTest : public ::testing::Test {
 protected:
  RegisterTest() : books(Books::build_empty("Home")) {
    add_account(books, account(1, "Bank", AccountType::Asset, "100"));
    add_account(books, account(2, "Income", AccountType::Revenue));
    add_account(books, account(3, "Groceries", AccountType::Expense));
    add_account(books, account(4, "Loan", AccountType::Liability));
  }
  // A failed ASSERT returns from this helper only, so the calling test still runs on after the
  // failure is recorded.
  void add(Transaction t) { ASSERT_TRUE(add_transaction(books, std::move(t)).has_value()); }

  Books books;
};

TEST_F(RegisterTest, TransactionsRunInDateOrderFromTheStartingBalance) {
  // Stored first but dated later than transaction 11, so storage order and date order disagree.
  Transaction a = transaction(
      10, {entry(1, Side::Debit, "50", "2023-01-10"), entry(2, Side::Credit, "50", "2023-01-10")});
  a.entries[1].balance = amount("999");  // a stored balance on another account's entry
  add(a);
  add(transaction(
      11, {entry(3, Side::Debit, "20", "2023-01-05"), entry(1, Side::Credit, "20", "2023-01-05")}));

  const auto register_ = account_transactions(books, id(1));
  ASSERT_TRUE(register_.has_value());
  ASSERT_EQ(register_->size(), 2u);
  EXPECT_EQ((*register_)[0].id, id(11));
  EXPECT_EQ((*register_)[1].id, id(10));
  // From 100, the credit of 20 on 01-05 gives 80, then the debit of 50 on 01-10 gives 130. Only
  // the asked account's entries get a balance: the Groceries entry stays without one and the 999
  // on the Income entry passes through unchanged.
  EXPECT_EQ(balances((*register_)[0].entries), (std::vector<std::string>{"none", "80"}));
  EXPECT_EQ(balances((*register_)[1].entries), (std::vector<std::string>{"130", "999"}));

  const auto entries = account_entries(books, id(1));
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].entry_type, Side::Credit);
  EXPECT_EQ((*entries)[1].entry_type, Side::Debit);
  EXPECT_EQ(balances(*entries), (std::vector<std::string>{"80", "130"}));

  // The stored transactions keep their own balances.
  EXPECT_FALSE(transaction(books, id(11))->entries[1].balance.has_value());
  EXPECT_EQ(transaction(books, id(10))->entries[1].balance, amount("999"));
}

// When dates are equal, transactions keep the order they were stored in, and entries keep their
// order inside the transaction.
TEST_F(RegisterTest, BalancesRunThroughEntriesOfOneTransactionAndSameDayOrder) {
  add(transaction(20, {entry(4, Side::Credit, "40", "2023-02-01")}));
  add(transaction(
      21, {entry(1, Side::Debit, "30", "2023-02-01"), entry(1, Side::Credit, "10", "2023-02-01")}));
  add(transaction(
      22, {entry(4, Side::Debit, "15", "2023-02-01"), entry(1, Side::Credit, "15", "2023-02-01")}));

  // Loan is a liability starting at zero, so the credit of 40 raises it and the debit of 15 brings
  // it to 25.
  const auto loan = account_entries(books, id(4));
  EXPECT_EQ(balances(*loan), (std::vector<std::string>{"40", "25"}));

  const auto bank = account_transactions(books, id(1));
  ASSERT_EQ(bank->size(), 2u);
  // Transaction 21 touches Bank twice, and each entry shows its own step: 100 + 30 = 130, then 130
  // - 10 = 120. Transaction 22 carries on from 120 to 105.
  EXPECT_EQ(balances((*bank)[0].entries), (std::vector<std::string>{"130", "120"}));
  EXPECT_EQ(balances((*bank)[1].entries), (std::vector<std::string>{"none", "105"}));

  // Taken out of books that are let go of, the rows are the same.
  Books let_go = books;
  // Passing the books as an rvalue may take the rows out of them, hence the copy: the fixture's
  // books stay usable and the answers can be compared.
  EXPECT_EQ(account_transactions(std::move(let_go), id(1)), bank);
}

TEST_F(RegisterTest, TheTwoFormsPlaceTransactionsByDifferentDates) {
  // The Bank entry is dated earlier than the transaction's first entry.
  add(transaction(
      30, {entry(2, Side::Credit, "5", "2023-03-20"), entry(1, Side::Debit, "5", "2023-03-01")}));
  add(transaction(
      31, {entry(1, Side::Debit, "7", "2023-03-10"), entry(2, Side::Credit, "7", "2023-03-10")}));

  // By the account's own entry: 30 (03-01) before 31 (03-10).
  const auto by_own_entry = account_transactions(books, id(1));
  EXPECT_EQ((*by_own_entry)[0].id, id(30));
  // Here 100 + 5 = 105 comes first, then 105 + 7 = 112.
  EXPECT_EQ((*by_own_entry)[0].entries[1].balance, amount("105"));
  EXPECT_EQ((*by_own_entry)[1].entries[0].balance, amount("112"));

  // By first entry: 31 (03-10) before 30 (03-20); the balances follow that order, then the
  // entries move to their own dates without being recomputed.
  const auto entries = account_entries(books, id(1));
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].date, day("2023-03-01"));
  // Transaction 31 is counted first, 100 + 7 = 107, then 30, 107 + 5 = 112. Sorting by the
  // entries' own dates afterwards puts 112 ahead of 107.
  EXPECT_EQ(balances(*entries), (std::vector<std::string>{"112", "107"}));
}

TEST_F(RegisterTest, OrdersDatesAcrossCenturiesWithTiesInStoredOrder) {
  static const std::string_view kDates[] = {"2100-12-31", "1969-12-31", "2023-05-01", "-0044-03-15",
                                            "2023-05-01", "1970-01-01", "9999-12-31", "1969-12-31"};
  std::uint8_t n = 100;
  // The ids run from 100 upwards in storage order, so an id minus 100 is the date's position in
  // kDates.
  for (const auto date : kDates) add(transaction(n++, {entry(1, Side::Debit, "1", date)}));
  const auto register_ = account_transactions(books, id(1));
  std::vector<int> order;
  // The number given to id() ends up in the last byte of the Uuid.
  for (const Transaction& t : *register_) order.push_back(t.id.bytes()[15] - 100);
  // The two 1969 dates (1 and 7) and the two 2023 dates (2 and 4) stay in stored order. The year
  // before zero sorts first, and 1969 comes before 1970 across the epoch.
  EXPECT_EQ(order, (std::vector<int>{3, 1, 7, 5, 2, 4, 0, 6}));
  const auto entries = account_entries(books, id(1));
  EXPECT_EQ(balances(*entries),
            (std::vector<std::string>{"101", "102", "103", "104", "105", "106", "107", "108"}));
}

TEST_F(RegisterTest, EmptyAndUnknownAccounts) {
  // A known account without entries gives an empty list, while an unknown id is an error. The id
  // in the message is hexadecimal: 99 is 63.
  EXPECT_TRUE(account_entries(books, id(3))->empty());
  EXPECT_TRUE(account_transactions(books, id(3))->empty());
  EXPECT_EQ(account_entries(books, id(99)).error().error,
            "Account not found for id 00000000-0000-0000-0000-000000000063");
  EXPECT_EQ(account_transactions(books, id(99)).error().error,
            "Account not found for id 00000000-0000-0000-0000-000000000063");
}

TEST_F(RegisterTest, ARunningBalanceTooLargeIsAnError) {
  // Storing the transaction succeeds, as no running balance is worked out then. The overflow
  // appears on reading, when the amount is added to Bank's starting 100.
  add(transaction(40, {entry(1, Side::Debit, "79228162514264337593543950335")}));
  EXPECT_EQ(account_transactions(books, id(1)).error().error,
            "The balance of account Bank is too large to hold");
  EXPECT_EQ(account_entries(books, id(1)).error().error,
            "The balance of account Bank is too large to hold");
}

}  // namespace
}  // namespace ledger
