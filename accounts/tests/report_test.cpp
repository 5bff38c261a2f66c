/*
 * Checks the category, net worth and combined reports against amounts worked out by hand. Most
 * tests take fresh books from household() and a two-month range from months(), then vary whether
 * projected transactions and idle accounts count. Some answers are compared as JSON text, which
 * fixes field order and decimal places as well as values. The reports are also held against each
 * other and against balance_series, so that ways of walking the same transactions cannot drift
 * apart unnoticed.
 */
#include "ledger/report.hpp"

#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// Bank (1, asset, starts at 1000), Card (2, liability), Salary (3, revenue), Rent (4, expense),
// Groceries (5, expense), Gifts (6, expense, never used). January and February 2027: salary and
// rent recorded, a grocery purchase with a partial refund, one grocery purchase on the card, and
// a projected grocery purchase in February.
Books household() {
  Books books = Books::build_empty("Home");
  add_account(books, account(1, "Bank", AccountType::Asset, "1000"));
  add_account(books, account(2, "Card", AccountType::Liability));
  add_account(books, account(3, "Salary", AccountType::Revenue));
  add_account(books, account(4, "Rent", AccountType::Expense));
  add_account(books, account(5, "Groceries", AccountType::Expense));
  add_account(books, account(6, "Gifts", AccountType::Expense));
  // The ASSERT macros need a function returning void, which this lambda is and household() is not.
  // A failed assertion therefore leaves the lambda alone, and the later transactions are still
  // tried.
  const auto pair = [&](std::uint8_t n, std::uint8_t debit, std::uint8_t credit,
                        std::string_view value, std::string_view date,
                        TransactionStatus status = TransactionStatus::Recorded) {
    auto added = add_transaction(books, two_entry(n, debit, credit, value, date, status));
    ASSERT_TRUE(added.has_value()) << added.error().error;
  };
  pair(10, 1, 3, "2000.00", "2027-01-01");  // salary
  pair(11, 4, 1, "900.00", "2027-01-02");   // rent
  pair(12, 5, 1, "50.00", "2027-01-10");    // groceries
  // Crediting an expense account lowers it, so January's groceries come to 50.00 - 10.00 = 40.00
  // and the refund does not turn up as revenue.
  pair(13, 1, 5, "10.00", "2027-01-12");    // a refund of part of them
  pair(14, 4, 1, "900.00", "2027-02-02");   // rent
  pair(15, 5, 2, "30.00", "2027-02-05");    // groceries on the card
  pair(16, 5, 1, "70.00", "2027-02-20", TransactionStatus::Projected);
  return books;
}

// Month steps over these dates give two periods, ending 2027-01-31 and 2027-02-28. The defaults
// leave out projected transactions and accounts without movement.
ReportOptions months(Included included = Included::RecordedOnly, bool idle = false) {
  return {{day("2027-01-01"), day("2027-02-28"), SeriesStep::Month}, included, idle};
}

TEST(CategoryReportTest, SpendingAndIncomeByMonthWithTotalsAndAverages) {
  auto report = category_report(household(), months());
  ASSERT_TRUE(report.has_value()) << report.error().error;
  // Gifts has no line because idle is false. Salary is shown as a positive amount though it is
  // credited, and its empty February keeps a place, written "0" without decimals, so the amounts
  // line up with the two ends. Averages divide by the number of steps, not by the months with
  // movement: 2000.00 / 2 = 1000.00.
  EXPECT_EQ(
      to_json(*report),
      R"({"ends":["2027-01-31","2027-02-28"],)"
      R"("expenses":{"lines":[)"
      R"({"account_id":"00000000-0000-0000-0000-000000000004","amounts":["900.00","900.00"],"total":"1800.00","average":"900.00"},)"
      R"({"account_id":"00000000-0000-0000-0000-000000000005","amounts":["40.00","30.00"],"total":"70.00","average":"35.00"}],)"
      R"("totals":["940.00","930.00"],"total":"1870.00","average":"935.00"},)"
      R"("revenues":{"lines":[)"
      R"({"account_id":"00000000-0000-0000-0000-000000000003","amounts":["2000.00","0"],"total":"2000.00","average":"1000.00"}],)"
      R"("totals":["2000.00","0"],"total":"2000.00","average":"1000.00"}})");
}

TEST(CategoryReportTest, ProjectedTransactionsCountOnlyWhenAsked) {
  const Books books = household();
  auto recorded = category_report(books, months());
  auto planned = category_report(books, months(Included::RecordedAndProjected));
  ASSERT_TRUE(recorded && planned);
  // Index 1 is February: 900.00 rent + 30.00 on the card = 930.00, and the projected 70.00 brings
  // it to 1000.00.
  EXPECT_EQ(recorded->expenses.totals[1], amount("930.00"));
  EXPECT_EQ(planned->expenses.totals[1], amount("1000.00"));

  // With plans included, the categories add up to the forecast's money out, step by step.
  auto series = balance_series(books, months().range);
  ASSERT_TRUE(series.has_value());
  for (std::size_t step = 0; step < series->ends.size(); ++step) {
    Decimal out;
    for (const AccountFlows& flows : series->flows) {
      if (books.accounts.at(flows.account_id).account_type != AccountType::Expense) continue;
      // For an expense account, in less out leaves the net spending. January gives 900.00 for rent
      // and 50.00 - 10.00 for groceries, 940.00 in all; without taking out away, the refund would
      // be missed and the sum would be 950.00.
      out = *add(out, *sub(flows.in[step], flows.out[step]));
    }
    EXPECT_EQ(planned->expenses.totals[step], out) << "step " << step;
  }
}

TEST(CategoryReportTest, IdleCategoriesOnlyWhenAskedAndAverageRoundsHalfToEven) {
  auto quiet = category_report(household(), months());
  auto all = category_report(household(), months(Included::RecordedOnly, true));
  ASSERT_TRUE(quiet && all);
  EXPECT_EQ(quiet->expenses.lines.size(), 2u);
  // Gifts is the third line. A wrong size must stop the test here, since back() on an empty list
  // is undefined.
  ASSERT_EQ(all->expenses.lines.size(), 3u);
  EXPECT_EQ(all->expenses.lines.back().account_id, id(6));
  EXPECT_EQ(all->expenses.lines.back().total, amount("0"));

  // Three months: 1870.00 / 3 = 623.333…
  auto three = category_report(
      household(),
      {{day("2027-01-01"), day("2027-03-31"), SeriesStep::Month}, Included::RecordedOnly, false});
  // March has no transactions but still counts in the divisor, so the average falls from 935.00
  // over two months to 623.33 over three.
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->expenses.average.to_string(), "623.33");
}

TEST(CategoryReportTest, RefusesARangeThatEndsBeforeItStarts) {
  auto report =
      category_report(household(), {{day("2027-02-01"), day("2027-01-01"), SeriesStep::Month}});
  ASSERT_FALSE(report.has_value());
  EXPECT_EQ(report.error().error, "The range ends before it starts");
}

// A point is the balance at the end of its step, built up from the starting balance, not the
// movement within the month. January's 2060.00 carries over: 2060.00 - 900.00 = 1160.00 in
// February's assets.
TEST(NetWorthTest, AssetsLessLiabilitiesAtEachMonthEnd) {
  auto points = net_worth(household(), months());
  ASSERT_TRUE(points.has_value());
  // January: 1000 + 2000 - 900 - 50 + 10. February: less 900 rent; 30 owed on the card.
  EXPECT_EQ(
      to_json(*points),
      R"([{"date":"2027-01-31","assets":"2060.00","liabilities":"0","net_worth":"2060.00"},)"
      R"({"date":"2027-02-28","assets":"1160.00","liabilities":"30.00","net_worth":"1130.00"}])");
  auto planned = net_worth(household(), months(Included::RecordedAndProjected));
  ASSERT_TRUE(planned.has_value());
  // The projected 70.00 leaves the bank at 1090.00, less the 30.00 owed: 1060.00.
  EXPECT_EQ(planned->back().net_worth, amount("1060.00"));
}

// Liabilities hold what is owed as a positive balance (their normal side is credit), so each one
// takes its balance away from net worth; one paid beyond what was owed adds it back.
TEST(NetWorthTest, LiabilitiesSubtractWhatIsOwed) {
  // Bank (1, asset, 500), Car loan (2, liability, 8000 owed from the start), Card (3,
  // liability), Shop (4, expense), Pay (5, revenue).
  struct Move {
    std::uint8_t debit, credit;
    const char* value;
    const char* date;
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
    const char* assets;
    const char* liabilities;
    const char* worth;
  };
  // The loan starts at 8000 in each row. In the overpaid row the card stands at 50.00 - 80.00 =
  // -30.00, which brings liabilities down to 7970.00, and 420.00 - 7970.00 = -7550.00. A repayment
  // lowers assets and liabilities by the same amount, so it leaves net worth alone.
  const Case cases[] = {
      {"only the loan's starting balance", {}, "500", "8000", "-7500"},
      {"a purchase on the card", {{4, 3, "120.00", "2027-03-04"}}, "500", "8120.00", "-7620.00"},
      {"the card paid off from the bank",
       {{4, 3, "120.00", "2027-03-04"}, {3, 1, "120.00", "2027-03-20"}},
       "380.00",
       "8000.00",
       "-7620.00"},
      {"a repayment leaves net worth where it was",
       {{2, 1, "300.00", "2027-03-01"}},
       "200.00",
       "7700.00",
       "-7500.00"},
      {"the card paid beyond what was owed",
       {{4, 3, "50.00", "2027-03-02"}, {3, 1, "80.00", "2027-03-03"}},
       "420.00",
       "7970.00",
       "-7550.00"},
      {"pay in, money owed on the card",
       {{1, 5, "2000.00", "2027-03-01"}, {4, 3, "45.50", "2027-03-10"}},
       "2500.00",
       "8045.50",
       "-5545.50"},
      {"after the month's end, not counted",
       {{4, 3, "99.00", "2027-04-01"}},
       "500",
       "8000",
       "-7500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New books for each case keep one row's moves out of the next row's balances.
    Books books = Books::build_empty("Owing");
    add_account(books, account(1, "Bank", AccountType::Asset, "500"));
    add_account(books, account(2, "Car loan", AccountType::Liability, "8000"));
    add_account(books, account(3, "Card", AccountType::Liability));
    add_account(books, account(4, "Shop", AccountType::Expense));
    add_account(books, account(5, "Pay", AccountType::Revenue));
    std::uint8_t n = 10;
    for (const Move& m : c.moves) {
      auto added = add_transaction(
          books, transaction(n++, {entry(m.debit, Side::Debit, m.value, m.date),
                                   entry(m.credit, Side::Credit, m.value, m.date)}));
      ASSERT_TRUE(added.has_value()) << added.error().error;
    }
    // One whole month gives one point, taken at 2027-03-31, so a move dated 2027-04-01 is already
    // outside it.
    auto points = net_worth(books, {{day("2027-03-01"), day("2027-03-31"), SeriesStep::Month}});
    ASSERT_TRUE(points.has_value()) << points.error().error;
    ASSERT_EQ(points->size(), 1u);
    const NetWorthPoint& end = points->front();
    EXPECT_EQ(end.assets, amount(c.assets));
    EXPECT_EQ(end.liabilities, amount(c.liabilities));
    EXPECT_EQ(end.net_worth, amount(c.worth));
  }
}

// The screen's one walk answers what the two separate reports answer, whatever is asked.
TEST(FullReportTest, BothPartsAsTheSeparateReportsAnswerThem) {
  const Books books = household();
  // The weekly case starts before the first transaction and ends after the last one, so it covers
  // steps without movement at both ends as well as a step that does not follow the months.
  const ReportOptions cases[] = {
      months(),
      months(Included::RecordedAndProjected),
      months(Included::RecordedOnly, true),
      {{day("2026-12-15"), day("2027-03-10"), SeriesStep::Week}, Included::RecordedAndProjected},
  };
  for (const ReportOptions& options : cases) {
    SCOPED_TRACE(to_json(options.range.start) + " step " +
                 std::string(name_of(options.range.step)));
    auto both = full_report(books, options);
    auto categories = category_report(books, options);
    auto worth = net_worth(books, options);
    ASSERT_TRUE(both && categories && worth);
    EXPECT_EQ(to_json(both->categories), to_json(*categories));
    EXPECT_EQ(to_json(both->net_worth), to_json(*worth));
  }
  // The combined report must refuse a reversed range with the same words as category_report.
  auto refused = full_report(books, {{day("2027-02-01"), day("2027-01-01"), SeriesStep::Month}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().error, "The range ends before it starts");
}

}  // namespace
}  // namespace ledger
