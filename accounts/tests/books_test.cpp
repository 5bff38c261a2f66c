/*
 * Checks the operations on an in-memory set of books: creating them, listing accounts in order,
 * and adding, updating and deleting accounts and transactions. Most tests start from a small
 * fixture of three accounts, change it through the free functions, then compare either the stored
 * records or the exact error text. The texts are matched whole, so rewording a message breaks the
 * test that expects it. Several cases pin which check wins when an input breaks more than one
 * rule.
 */
#include "ledger/books.hpp"

#include <gtest/gtest.h>

#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// Expected for no entries as well as for one when the setting is on; with it off, an empty
// transaction gets a different message.
constexpr const char* kDoubleEntry =
    "A transaction needs at least two entries (double entry required is on).";

// Books with Bank (1, asset), Card (2, liability) and Groceries (3, expense).
class BooksTest : public ::testing::Test {
 protected:
  BooksTest() : books(Books::build_empty("Home")) {
    add_account(books, account(1, "Bank", AccountType::Asset, "100"));
    add_account(books, account(2, "Card", AccountType::Liability));
    add_account(books, account(3, "Groceries", AccountType::Expense));
  }

  // Two entries of the same value, so the result balances and passes validation even when double
  // entry is required. `n` becomes the transaction's id, so calling this twice with one `n` gives
  // duplicates.
  Transaction spend(std::uint8_t n, std::string_view value = "20") {
    return transaction(n, {entry(3, Side::Debit, value), entry(1, Side::Credit, value)});
  }

  // GoogleTest builds a new fixture for each test, so changes made here do not reach the next one.
  Books books;
};

// Both books get the same name, so the differing ids cannot come from it.
TEST(BuildEmptyTest, NewBooksAreEmptyWithAFreshId) {
  const Books a = Books::build_empty("Home");
  const Books b = Books::build_empty("Home");
  EXPECT_EQ(a.name, "Home");
  EXPECT_EQ(a.version, "0.0.3");
  EXPECT_TRUE(a.accounts.empty());
  EXPECT_TRUE(a.transactions.empty());
  EXPECT_TRUE(a.scheduler.schedules.empty());
  EXPECT_FALSE(a.scheduler.end_date.has_value());
  EXPECT_FALSE(a.settings.require_double_entry);
  EXPECT_NE(a.id, b.id);
  EXPECT_FALSE(a.id.is_nil());
}

// Names compare by byte, so capitals come before small letters: "Zebra" (Z is 0x5A) precedes
// "bank" (b is 0x62). "Bank" precedes "Bank 2" because it is a prefix of it. The types run asset,
// liability, revenue, expense, equity.
TEST_F(BooksTest, AccountsSortByTypeThenNameBytes) {
  add_account(books, account(4, "Zebra", AccountType::Asset));
  add_account(books, account(5, "Apple", AccountType::Liability));
  add_account(books, account(6, "bank", AccountType::Asset));
  add_account(books, account(7, "Bank 2", AccountType::Asset));
  add_account(books, account(8, "Opening", AccountType::Equity));
  add_account(books, account(9, "Salary", AccountType::Revenue));
  std::vector<std::string> names;
  for (const Account& a : accounts(books)) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bank", "Bank 2", "Zebra", "bank", "Apple", "Card",
                                             "Salary", "Groceries", "Opening"}));
}

// Id 1 is already Bank, so the count stays at three and every field comes from the new account.
TEST_F(BooksTest, AddAccountWithAStoredIdReplacesIt) {
  Account changed{id(1), "Savings", AccountType::Equity, amount("5.00"), amount("7.50")};
  add_account(books, changed);
  EXPECT_EQ(books.accounts.size(), 3u);
  EXPECT_EQ(books.accounts.at(id(1)), changed);
}

TEST_F(BooksTest, ValidationChecksEntriesInOrder) {
  // Ids are printed in hexadecimal, so account 40 ends in 28. The row with 40 and 41 shows that
  // the first unknown account is the one reported.
  static const struct {
    bool double_entry;
    std::vector<std::uint8_t> accounts;
    std::string error;  // empty when valid
  } cases[] = {
      {false, {}, "A transaction must have at least one entry"},
      {true, {}, kDoubleEntry},
      {false, {1}, ""},
      {true, {1}, kDoubleEntry},
      {true, {1, 3}, ""},
      // The first unknown account is named, even before the double-entry check.
      {false, {1, 40, 41}, "Account not found for id: 00000000-0000-0000-0000-000000000028"},
      {true, {40}, "Account not found for id: 00000000-0000-0000-0000-000000000028"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Set on every round because the rounds share one set of books.
    books.settings.require_double_entry = c.double_entry;
    std::vector<Entry> entries;
    for (auto n : c.accounts) entries.push_back(entry(n, Side::Debit, "1"));
    const auto result = validate_transaction(books, entries);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().error, c.error);
    }
  }
}

// Debits of 20 against credits of 19.99: the totals are not compared.
TEST_F(BooksTest, UnbalancedTransactionsAreAccepted) {
  Transaction t = transaction(1, {entry(3, Side::Debit, "20"), entry(1, Side::Credit, "19.99")});
  ASSERT_TRUE(add_transaction(books, t).has_value());
  EXPECT_EQ(transactions(books), std::vector<Transaction>{t});
}

TEST_F(BooksTest, AFailedAddChangesNothing) {
  ASSERT_TRUE(add_transaction(books, spend(1)).has_value());
  const Books before = books;
  Transaction bad = spend(2);
  // Only the last entry names an unknown account, so the one before it is acceptable and must
  // still leave no trace.
  bad.entries.back().account_id = id(77);
  EXPECT_FALSE(add_transaction(books, bad).has_value());
  EXPECT_FALSE(update_transaction(books, bad).has_value());
  EXPECT_EQ(books, before);
}

TEST_F(BooksTest, DuplicateIdsActOnTheFirstStoredTransaction) {
  const Transaction first = spend(1, "20");
  Transaction second = spend(1, "30");
  ASSERT_TRUE(add_transaction(books, first).has_value());
  ASSERT_TRUE(add_transaction(books, second).has_value());
  ASSERT_TRUE(add_transaction(books, spend(2)).has_value());
  EXPECT_EQ(transaction(books, id(1)), first);

  // Differs from the first in value, status and schedule, so equality shows the whole record was
  // replaced. No schedule 50 exists in these books, and the update still succeeds.
  Transaction replacement = spend(1, "40");
  replacement.status = TransactionStatus::Projected;
  replacement.schedule_id = id(50);
  ASSERT_TRUE(update_transaction(books, replacement).has_value());
  EXPECT_EQ(books.transactions[0], replacement);
  EXPECT_EQ(books.transactions[1], second);

  // One call removes one transaction: the duplicate survives and moves to the front, with the
  // order kept.
  ASSERT_TRUE(delete_transaction(books, id(1)).has_value());
  ASSERT_EQ(books.transactions.size(), 2u);
  EXPECT_EQ(books.transactions[0], second);
  EXPECT_EQ(books.transactions[1].id, id(2));
}

TEST_F(BooksTest, MissingTransactionsAreReported) {
  EXPECT_EQ(update_transaction(books, spend(9)).error().error, "Transaction not found");
  EXPECT_EQ(delete_transaction(books, id(9)).error().error,
            "Transaction 00000000-0000-0000-0000-000000000009 not found.");
  EXPECT_FALSE(transaction(books, id(9)).has_value());
  // Validation comes before the lookup.
  EXPECT_EQ(update_transaction(books, transaction(9, {})).error().error,
            "A transaction must have at least one entry");
}

TEST_F(BooksTest, AnAccountWithPostingsCannotBeDeleted) {
  ASSERT_TRUE(add_transaction(books, spend(1)).has_value());
  EXPECT_EQ(delete_account(books, id(3)).error().error,
            "Account 00000000-0000-0000-0000-000000000003 can not be deleted as it has "
            "transactions.");
  EXPECT_EQ(books.accounts.size(), 3u);

  // With its only posting gone, the same account can be deleted.
  ASSERT_TRUE(delete_transaction(books, id(1)).has_value());
  EXPECT_TRUE(delete_account(books, id(3)).has_value());
  EXPECT_FALSE(books.accounts.contains(id(3)));
  EXPECT_EQ(delete_account(books, id(3)).error().error,
            "Account 00000000-0000-0000-0000-000000000003 not found.");
}

TEST_F(BooksTest, AnAccountAnImportRuleNamesCannotBeDeleted) {
  const auto rule = [](std::uint8_t n, std::uint8_t other, std::optional<Uuid> statement) {
    Rule r;
    r.id = id(n);
    r.account_id = id(other);
    r.statement_account_id = statement;
    return r;
  };
  // In the third row, rule 70 names account 2 twice and rule 71 once: three mentions, but two
  // rules are counted. The wording also changes from "rule uses" to "rules use".
  const struct {
    const char* what;
    std::vector<Rule> rules;
    std::uint8_t deleted;
    const char* error;  // none: deleted
  } cases[] = {
      {"the other account",
       {rule(70, 3, std::nullopt)},
       3,
       "Account 00000000-0000-0000-0000-000000000003 can not be deleted as 1 import rule uses "
       "it."},
      {"the statement's account",
       {rule(70, 3, id(2))},
       2,
       "Account 00000000-0000-0000-0000-000000000002 can not be deleted as 1 import rule uses "
       "it."},
      {"counted once a rule, however it names it",
       {rule(70, 2, id(2)), rule(71, 2, id(1))},
       2,
       "Account 00000000-0000-0000-0000-000000000002 can not be deleted as 2 import rules use "
       "it."},
      {"rules naming other accounts", {rule(70, 3, id(1))}, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, so an account deleted in one case is still there for the next.
    Books tried = books;
    tried.rules = c.rules;
    const auto deleted = delete_account(tried, id(c.deleted));
    if (c.error == nullptr) {
      EXPECT_TRUE(deleted.has_value());
      EXPECT_FALSE(tried.accounts.contains(id(c.deleted)));
    } else {
      ASSERT_FALSE(deleted.has_value());
      EXPECT_EQ(deleted.error().error, c.error);
      EXPECT_EQ(tried.accounts.size(), 3u);
    }
  }
}

// Schedule entries do not block deletion as postings and import rules do; the schedule stays,
// still naming account 2.
TEST_F(BooksTest, AnAccountUsedOnlyByASchedulePassesToDelete) {
  Schedule s;
  s.id = id(60);
  s.start_date = day("2023-01-01");
  s.entries = {ScheduleEntry{id(60), "Fee", id(2), Side::Credit, amount("5")}};
  ASSERT_TRUE(add_schedule(books, s).has_value());
  EXPECT_TRUE(delete_account(books, id(2)).has_value());
  EXPECT_EQ(schedules(books).size(), 1u);
}

}  // namespace
}  // namespace ledger
