// A month's budgets beside the money: what was spent (refunds taken off), what is still
// scheduled, what is left, an override month, over-budget lines and spending without a budget;
// and books that have budgets keep them through the file while books without keep their bytes.
#include "ledger/budget.hpp"

#include <gtest/gtest.h>

#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// Bank (1), Salary (3, revenue), Rent (4), Groceries (5), Fuel (6), Gifts (7, never used).
// March 2027: rent recorded; groceries bought and partly refunded, and more projected; fuel
// projected; salary recorded. A grocery purchase in April and one in February stay out.
Books household() {
  Books books = Books::build_empty("Home");
  add_account(books, account(1, "Bank", AccountType::Asset, "1000"));
  add_account(books, account(3, "Salary", AccountType::Revenue));
  add_account(books, account(4, "Rent", AccountType::Expense));
  add_account(books, account(5, "Groceries", AccountType::Expense));
  add_account(books, account(6, "Fuel", AccountType::Expense));
  add_account(books, account(7, "Gifts", AccountType::Expense));
  const auto pair = [&](std::uint8_t n, std::uint8_t debit, std::uint8_t credit,
                        std::string_view value, std::string_view date,
                        TransactionStatus status = TransactionStatus::Recorded) {
    auto added = add_transaction(books, two_entry(n, debit, credit, value, date, status));
    ASSERT_TRUE(added.has_value()) << added.error().error;
  };
  pair(10, 4, 1, "900.00", "2027-03-01");                               // rent
  pair(11, 5, 1, "120.00", "2027-03-05");                               // groceries
  pair(12, 1, 5, "20.00", "2027-03-07");                                // a refund
  pair(13, 5, 1, "60.00", "2027-03-28", TransactionStatus::Projected);  // planned
  pair(14, 6, 1, "45.50", "2027-03-20", TransactionStatus::Projected);  // fuel, planned
  pair(15, 1, 3, "2500.00", "2027-03-25");                              // salary
  pair(16, 5, 1, "999.00", "2027-04-01");                               // next month
  pair(17, 5, 1, "999.00", "2027-02-28");                               // last month
  return books;
}

Budget budget(std::uint8_t account, std::string_view monthly) {
  return Budget{id(account), amount(monthly), {}};
}

TEST(BudgetMonthTest, EachBudgetBesideWhatWasSpentAndWhatIsStillScheduled) {
  Books books = household();
  Budget groceries = budget(5, "150.00");
  groceries.overrides[*Month::parse("2027-03")] = amount("140.00");
  ASSERT_TRUE(set_budget(books, groceries).has_value());
  ASSERT_TRUE(set_budget(books, budget(4, "900.00")).has_value());
  ASSERT_TRUE(set_budget(books, budget(3, "2400.00")).has_value());

  auto month = budget_month(books, *Month::parse("2027-03"));
  ASSERT_TRUE(month.has_value()) << month.error().error;
  const struct {
    std::uint8_t account;
    const char* budget;
    const char* spent;
    const char* scheduled;
    const char* left;
    bool over;
  } expected[] = {
      {3, "2400.00", "2500.00", "0", "-100.00", true},   // revenue: more came in than planned
      {5, "140.00", "100.00", "60.00", "-20.00", true},  // the month's own amount, refund off
      {4, "900.00", "900.00", "0", "0.00", false},       // exactly on budget is not over
  };
  ASSERT_EQ(month->lines.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const BudgetLine& line = month->lines[i];
    EXPECT_EQ(line.account_id, id(expected[i].account));
    EXPECT_EQ(line.budget, amount(expected[i].budget));
    EXPECT_EQ(line.spent, amount(expected[i].spent));
    EXPECT_EQ(line.scheduled, amount(expected[i].scheduled));
    EXPECT_EQ(line.left, amount(expected[i].left));
    EXPECT_EQ(line.over, expected[i].over);
  }
  // Fuel moved without a budget; Gifts never moved.
  ASSERT_EQ(month->unbudgeted.size(), 1u);
  EXPECT_EQ(month->unbudgeted[0].account_id, id(6));
  EXPECT_EQ(month->unbudgeted[0].scheduled, amount("45.50"));
  EXPECT_EQ(month->budget, amount("3440.00"));
  EXPECT_EQ(month->left, amount("-120.00"));

  // April has no override: the monthly amount.
  auto april = budget_month(books, *Month::parse("2027-04"));
  ASSERT_TRUE(april.has_value());
  EXPECT_EQ(april->lines[1].budget, amount("150.00"));
  EXPECT_EQ(april->lines[1].spent, amount("999.00"));
}

TEST(BudgetMonthTest, BudgetsAreSetReplacedRefusedAndRemoved) {
  Books books = household();
  ASSERT_TRUE(set_budget(books, budget(5, "150.00")).has_value());
  ASSERT_TRUE(set_budget(books, budget(5, "175.00")).has_value());  // replaced, not added
  ASSERT_EQ(books.budgets.size(), 1u);
  EXPECT_EQ(books.budgets[0].amount, amount("175.00"));

  const struct {
    const char* what;
    Budget budget;
    std::string message;
  } refusals[] = {
      {"an asset account", budget(1, "10"),
       "Only expense and revenue accounts have budgets; Bank is not one"},
      {"an unknown account", budget(99, "10"), "Account not found for id: " + id(99).to_string()},
      {"a negative amount", budget(6, "-1"), "A budget is not a negative amount"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    auto set = set_budget(books, r.budget);
    ASSERT_FALSE(set.has_value());
    EXPECT_EQ(set.error().error, r.message);
  }
  EXPECT_EQ(books.budgets.size(), 1u);

  EXPECT_FALSE(delete_budget(books, id(6)).has_value());
  ASSERT_TRUE(set_budget(books, budget(7, "25")).has_value());
  ASSERT_TRUE(delete_account(books, id(7)).has_value());  // its budget goes with it
  EXPECT_EQ(books.budgets.size(), 1u);
  ASSERT_TRUE(delete_budget(books, id(5)).has_value());
  EXPECT_TRUE(books.budgets.empty());
}

TEST(BudgetMonthTest, BudgetsTravelThroughTheFileAndBooksWithoutThemKeepTheirShape) {
  Books books = household();
  const std::string without = to_json(books);
  EXPECT_EQ(without.find("budgets"), std::string::npos);

  Budget groceries = budget(5, "150.00");
  groceries.overrides[*Month::parse("2027-12")] = amount("300.00");
  ASSERT_TRUE(set_budget(books, groceries).has_value());
  const std::string with = to_json(books);
  EXPECT_NE(with.find(R"("budgets":[{"account_id":"00000000-0000-0000-0000-000000000005",)"
                      R"("amount":"150.00","overrides":{"2027-12":"300.00"}}])"),
            std::string::npos)
      << with;
  auto read = from_json<Books>(with);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, books);

  const struct {
    const char* text;
    const char* error_part;
  } bad[] = {
      {R"({"account_id":"00000000-0000-0000-0000-000000000005","amount":"1","overrides":{"2027-13":"1"}})",
       "a month such as 2027-03"},
      {R"({"account_id":"00000000-0000-0000-0000-000000000005","amount":"1","overrides":{"27-01":"1"}})",
       "a month such as 2027-03"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    auto budget = from_json<Budget>(b.text);
    ASSERT_FALSE(budget.has_value());
    EXPECT_NE(budget.error().find(b.error_part), std::string::npos) << budget.error();
  }
}

}  // namespace
}  // namespace ledger
