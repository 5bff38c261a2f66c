// QIF statements: sections and accounts, splits, payee and memo, amounts, and the day/month
// order of the dates decided by the file as a whole.
#include "statements/qif_reader.hpp"

#include <gtest/gtest.h>

namespace quorvale::statements {
namespace {

// Runs QIF text through read_qif and compares the statements, the unread records and the decision
// on date order with what is expected. Most tests go through the read helper, which expects the
// text to be accepted; the refusal case calls read_qif itself, and amounts are also tested alone
// through parse_qif_amount. All of them share this fixed day as today, since the century of a
// two-digit year depends on it. Moving it would change which years the tests must expect.
const ledger::Date kToday = *ledger::Date::from_ymd(2026, 6, 15);

// On a refusal this records a failure and returns an empty QifFile instead of stopping, since an
// ASSERT cannot be used in a function that returns a value. Callers that check statements.size()
// with an ASSERT then stop there.
QifFile read(std::string_view text, std::optional<DayMonthOrder> order = std::nullopt) {
  auto file = read_qif(text, {kToday, order});
  EXPECT_TRUE(file.has_value()) << file.error();
  return file.value_or(QifFile{});
}

TEST(QifReader, ABankSectionWithPayeeMemoCategoryAndNumber) {
  const auto file = read(
      "!Type:Bank\r\n"
      "D03/14/2026\r\nT-42.17\r\nPGreengrocer Lane\r\nMWeekly "
      "veg\r\nLFood:Groceries\r\nN1042\r\nC*\r\n^\r\n"
      "D03/15/2026\r\nT1,250.00\r\nPWidgetworks payroll\r\nLIncome\r\n^\r\n");
  ASSERT_EQ(file.statements.size(), 1u);
  const Statement& s = file.statements[0];
  // The text has no !Account block, so there is no name to give the statement.
  EXPECT_EQ(s.account, "");
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_TRUE(s.unread.empty());
  EXPECT_EQ(s.rows[0].line, 2u);
  EXPECT_EQ(s.rows[0].date.to_string(), "2026-03-14");
  EXPECT_EQ(s.rows[0].amount.to_string(), "-42.17");
  EXPECT_EQ(s.rows[0].description, "Greengrocer Lane");
  EXPECT_EQ(s.rows[0].memo, "Weekly veg");
  EXPECT_EQ(s.rows[0].category, "Food:Groceries");
  EXPECT_EQ(s.rows[0].reference, "1042");
  EXPECT_EQ(s.rows[1].line, 10u);
  EXPECT_EQ(s.rows[1].amount.to_string(), "1250.00");
  EXPECT_FALSE(file.dates.ambiguous);  // 14 and 15 can only be days
  EXPECT_EQ(file.dates.order, DayMonthOrder::MonthFirst);
}

// The order comes from the rows as a whole: one row with a day above 12 decides for all.
TEST(QifReader, DayMonthOrderIsDecidedByTheWholeFile) {
  const struct {
    const char* what;
    const char* dates[3];
    std::optional<DayMonthOrder> chosen;
    DayMonthOrder order;
    // True when neither a row nor the caller settled the order, in which case month first is
    // assumed. It is true for year-first dates as well, although they read the same under either
    // order.
    bool ambiguous;
    // This shows the order being applied to a row that does not decide it: 02/03/2026 is 2 March
    // once 25/04/2026 has made the file day first, and 3 February under month first.
    const char* first;  // the first row's date as read
  } cases[] = {
      {"a later row decides day first",
       {"02/03/2026", "05/04/2026", "25/04/2026"},
       {},
       DayMonthOrder::DayFirst,
       false,
       "2026-03-02"},
      {"a later row decides month first",
       {"02/03/2026", "05/04/2026", "04/25/2026"},
       {},
       DayMonthOrder::MonthFirst,
       false,
       "2026-02-03"},
      {"no row decides",
       {"02/03/2026", "05/04/2026", "06/06/2026"},
       {},
       DayMonthOrder::MonthFirst,
       true,
       "2026-02-03"},
      {"the user's choice",
       {"02/03/2026", "05/04/2026", "06/06/2026"},
       DayMonthOrder::DayFirst,
       DayMonthOrder::DayFirst,
       false,
       "2026-03-02"},
      {"apostrophe years",
       {"1/2'24", " 3/ 4'24", "12/31'25"},
       {},
       DayMonthOrder::MonthFirst,
       false,
       "2024-01-02"},
      {"two-digit years",
       {"13.1.99", "1.2.26", "2.2.27"},
       {},
       DayMonthOrder::DayFirst,
       false,
       "1999-01-13"},
      {"year first needs no order",
       {"2026-02-03", "2026-12-01", "2026-01-01"},
       {},
       DayMonthOrder::MonthFirst,
       true,
       "2026-02-03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "!Type:Cash\n";
    // Each date becomes a complete record of three lines, so the date is the one thing that
    // differs between rows. The amount is there because a record without one would land in unread
    // and not in rows.
    for (const char* date : c.dates) text += std::string("D") + date + "\nT-1.00\n^\n";
    const auto file = read(text, c.chosen);
    EXPECT_EQ(file.dates.order, c.order);
    EXPECT_EQ(file.dates.ambiguous, c.ambiguous);
    ASSERT_EQ(file.statements.size(), 1u);
    ASSERT_EQ(file.statements[0].rows.size(), 3u);
    EXPECT_EQ(file.statements[0].rows[0].date.to_string(), c.first);
  }
}

// With today in 2026, 27 becomes 2027 but 28 goes back to 1928, so the window reaches one year
// ahead. No date here settles the day/month order, which does no harm as only the years are
// checked.
TEST(QifReader, TwoDigitYearsAndAYearThatCannotBeRead) {
  const auto file = read("!Type:Bank\nD1/2/27\nT1\n^\nD1/2/28\nT1\n^\nD1/2/99\nT1\n^\n");
  ASSERT_EQ(file.statements[0].rows.size(), 3u);
  EXPECT_EQ(file.statements[0].rows[0].date.year(), 2027);  // next year still reads forward
  EXPECT_EQ(file.statements[0].rows[1].date.year(), 1928);
  EXPECT_EQ(file.statements[0].rows[2].date.year(), 1999);
}

// A row that disagrees with the order the others decide is shown, not re-read another way.
TEST(QifReader, RowsThatCannotBeReadAreShownWithTheirLineAndReason) {
  // Two records can only be day first and one only month first, so the file is read day first and
  // the odd one is reported. Each later record has a single flaw, so that its reason is
  // unmistakable. The last is short because -4.00 and -5.00 make -9.00, not -10.00.
  const auto file = read(
      "!Type:Bank\n"
      "D25/01/2026\nT-5.00\nPBakery\n^\n"                          // line 2: decides day first
      "D26/01/2026\nT-6.00\nPBakery\n^\n"                          // line 6
      "D01/30/2026\nT-7.00\nPBakery\n^\n"                          // line 10: month first, outvoted
      "T-8.00\nPNo date here\n^\n"                                 // line 14
      "D02/02/2026\nTtwelve\n^\n"                                  // line 17
      "D03/02/2026\nPNo amount\n^\n"                               // line 20
      "D04/02/2026\nT-10.00\nSFood\n$-4.00\nSHome\n$-5.00\n^\n");  // line 23: splits short by 1
  ASSERT_EQ(file.statements.size(), 1u);
  const Statement& s = file.statements[0];
  EXPECT_EQ(file.dates.order, DayMonthOrder::DayFirst);
  ASSERT_EQ(s.rows.size(), 2u);
  const struct {
    std::size_t line;
    const char* reason;
  } unread[] = {
      {10, "Date does not fit the file's day/month order: 01/30/2026"},
      {14, "No date"},
      {17, "Unable to parse amount: twelve"},
      {20, "No amount"},
      {23, "The splits total -9.00, the transaction -10.00"},
  };
  ASSERT_EQ(s.unread.size(), std::size(unread));
  for (std::size_t i = 0; i < std::size(unread); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.unread[i].line, unread[i].line);
    EXPECT_EQ(s.unread[i].reason, unread[i].reason);
  }
  // The record's lines are joined by spaces, with their letter codes kept and the closing ^ left
  // out, so a person can recognise the record.
  EXPECT_EQ(s.unread[1].text, "T-8.00 PNo date here");
}

TEST(QifReader, SplitLinesBecomeTheRowsSplits) {
  // Each S line opens a split, and the E and $ lines after it belong to that split until the next
  // S. The amounts must add up to the row's own, here -30.00 and -50.00 to -80.00, or the record
  // would be reported as unread.
  const auto file = read(
      "!Type:CCard\n"
      "D5/6'26\nT-80.00\nPHomestore\nLHousehold\n"
      "SHousehold:Tools\nEDrill bits\n$-30.00\n"
      "SGarden\n$-50.00\n^\n");
  ASSERT_EQ(file.statements[0].rows.size(), 1u);
  const StatementRow& row = file.statements[0].rows[0];
  EXPECT_EQ(row.amount.to_string(), "-80.00");
  ASSERT_EQ(row.splits.size(), 2u);
  EXPECT_EQ(row.splits[0].category, "Household:Tools");
  EXPECT_EQ(row.splits[0].memo, "Drill bits");
  EXPECT_EQ(row.splits[0].amount.to_string(), "-30.00");
  EXPECT_EQ(row.splits[1].category, "Garden");
  EXPECT_EQ(row.splits[1].memo, "");
  EXPECT_EQ(row.splits[1].amount.to_string(), "-50.00");
}

// An export of a whole Quicken file: an account list, then each account's own sections, and
// lists that are not statement rows in between.
TEST(QifReader, SeveralAccountsAreOneStatementEach) {
  // The meaning of a line depends on its section: T is an account type under !Account but an
  // amount under !Type:Bank. The opening account list and the category list must add no statements
  // or rows of their own.
  const auto file = read(
      "!Option:AutoSwitch\n"
      "!Account\nNEveryday\nTBank\n^\nNTravel card\nTCCard\n^\n"
      "!Clear:AutoSwitch\n"
      "!Type:Cat\nNFood\nE\n^\n"
      "!Account\nNEveryday\nTBank\n^\n"
      "!Type:Bank\nD01/05/2026\nT-3.50\nPKiosk\n^\nD01/06/2026\nT100\nPRefund\n^\n"
      "!Account\nNTravel card\nTCCard\n^\n"
      "!Type:CCard\nD01/07/2026\nT-250.00\nPRail tickets\n^\n"
      "!Account\nNBrokerage\nTInvst\n^\n"
      "!Type:Invst\nD01/08/2026\nNBuy\nYSome fund\nT-500.00\n^\n"
      "!Account\nNEveryday\nTBank\n^\n"
      "!Type:Bank\nD01/09/2026\nT-1.25\nPKiosk\n^\n");
  ASSERT_EQ(file.statements.size(), 3u);
  EXPECT_EQ(file.statements[0].account, "Everyday");
  // Everyday comes up again after the brokerage section, and its later row joins the first
  // statement instead of starting another: two rows from the first section and one from the
  // second.
  EXPECT_EQ(file.statements[0].rows.size(), 3u);
  EXPECT_EQ(file.statements[0].rows[2].description, "Kiosk");
  EXPECT_EQ(file.statements[1].account, "Travel card");
  ASSERT_EQ(file.statements[1].rows.size(), 1u);
  EXPECT_EQ(file.statements[1].rows[0].amount.to_string(), "-250.00");
  EXPECT_EQ(file.statements[2].account, "Brokerage");
  // The account still gets a statement, so that its skipped record has somewhere to be shown.
  EXPECT_TRUE(file.statements[2].rows.empty());
  ASSERT_EQ(file.statements[2].unread.size(), 1u);
  EXPECT_EQ(file.statements[2].unread[0].reason, "Investment records are not read");
}

TEST(QifReader, AmountNotations) {
  // With both separators present, the last one marks the decimals. A lone comma is judged by the
  // digits after it: two make 12,50 a fraction, three make 1,234 a thousand. A currency sign and
  // the space after it are dropped, and an empty text is refused, not read as zero.
  const struct {
    const char* text;
    const char* amount;  // nullptr: refused
  } cases[] = {
      {"-1,234.56", "-1234.56"}, {"1.234,56", "1234.56"}, {"12,50", "12.50"}, {"1,234", "1234"},
      {"$ 7.80", "7.80"},        {"-0.5", "-0.5"},        {"", nullptr},      {"12.3.4", nullptr},
      {"abc", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto amount = parse_qif_amount(c.text);
    if (c.amount == nullptr) {
      EXPECT_FALSE(amount.has_value());
    } else {
      ASSERT_TRUE(amount.has_value());
      EXPECT_EQ(amount->to_string(), c.amount);
    }
  }
}

TEST(QifReader, ATextWithoutSectionsIsRefusedAndStrayLinesAreShown) {
  const auto refused = read_qif("Date,Amount\n2026-01-01,5\n", {kToday, {}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "The file has no QIF section header such as !Type:Bank");

  const auto file = read("\xEF\xBB\xBFgarbage first\n!Type:Bank\nD1/2/2026\nT5\n^\n");
  ASSERT_EQ(file.statements.size(), 1u);
  EXPECT_EQ(file.statements[0].rows.size(), 1u);
  ASSERT_EQ(file.statements[0].unread.size(), 1u);
  EXPECT_EQ(file.statements[0].unread[0].line, 1u);
  EXPECT_EQ(file.statements[0].unread[0].text, "garbage first");
}

}  // namespace
}  // namespace quorvale::statements
