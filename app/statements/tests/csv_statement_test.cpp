// CSV statements of invented banks, one per layout family: the mapping proposed for each, the
// questions the rows leave open, and the statement read through the mapping, every line
// accounted for.
#include "statements/csv_statement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "statements/mapping_proposal.hpp"
#include "statements/separators.hpp"
#include "statements/statement_totals.hpp"

namespace quorvale::statements {
namespace {

using ledger::DateOrder;
using ledger::DecimalMark;
using ledger::StatementMapping;
using ledger::TextEncoding;
using Column = std::optional<std::size_t>;

// A fixed day in place of the clock, so that results which depend on the current date stay the
// same from run to run. The dereference relies on the date being a real one.
ledger::Date today() { return *ledger::Date::from_ymd(2026, 12, 17); }

// English names, pound signs, out and in columns, dates with month names, a title line.
constexpr std::string_view kPaidOutPaidIn =
    "Statement for account 12-34-56 87654321\r\n"
    "Transaction Date,Transaction Type,Details,Paid out,Paid in,Balance\r\n"
    "03 Feb 2025,DEB,CORNER SHOP,\xC2\xA3"
    "12.00,,\xC2\xA3"
    "488.00\r\n"
    "04 Feb 2025,FPI,SALARY ACME LTD,,\"\xC2\xA3"
    "1,500.00\",\"\xC2\xA3"
    "1,988.00\"\r\n"
    "05 Feb 2025,DD,POWER CO,\xC2\xA3"
    "60.50,,\"\xC2\xA3"
    "1,927.50\"\r\n";

// German: windows-1252 text, ';', decimal comma with dots grouping, a title line, a value
// date beside the booking date, two description columns.
constexpr std::string_view kGerman =
    "Kontoums\xE4tze Girokonto;;;;;\n"
    "Buchungstag;Valuta;Auftraggeber/Empf\xE4nger;Verwendungszweck;Betrag (EUR);Saldo\n"
    "02.01.2025;03.01.2025;Stadtwerke;Abschlag Januar;-85,00;1.415,00\n"
    "15.01.2025;15.01.2025;B\xE4"
    "ckerei M\xFCller;Kartenzahlung;-3,40;1.411,60\n"
    "31.01.2025;31.01.2025;Arbeitgeber GmbH;Gehalt;2.950,00;4.361,60\n";

// French: UTF-8 with a byte-order mark, tabs, "Débit"/"Crédit", blanks grouping thousands.
constexpr std::string_view kFrench =
    "\xEF\xBB\xBF"
    "Date op\xC3\xA9ration\tLibell\xC3\xA9\tD\xC3\xA9"
    "bit\tCr\xC3\xA9"
    "dit\n"
    "06/01/2025\tLoyer janvier\t850,00\t\n"
    "10/01/2025\tVirement re\xC3\xA7u\t\t1 250,00\n"
    "28/01/2025\tBoulangerie\t4,20\t\n";

// No header at all; quoted fields; dates month first, decided by the 15th.
constexpr std::string_view kNoHeader =
    "\"01/02/2025\",\"COFFEE HOUSE #12\",\"-4.50\",\"995.50\"\n"
    "\"01/15/2025\",\"PAYROLL DEPOSIT\",\"2,000.00\",\"2,995.50\"\n"
    "\"01/20/2025\",\"GROCERY MART\",\"- $220.00\",\"2,775.50\"\n";

// Dutch: an unsigned amount with an Af/Bij direction column, compact dates.
constexpr std::string_view kDirection =
    "\"Datum\";\"Naam / Omschrijving\";\"Af Bij\";\"Bedrag (EUR)\"\n"
    "\"20250105\";\"Albert Heijn\";\"Af\";\"12,35\"\n"
    "\"20250125\";\"Salaris\";\"Bij\";\"2100,00\"\n";

// Spanish with '|', timestamps with a zone, two-digit-free ISO dates.
constexpr std::string_view kPipes =
    "Fecha|Concepto|Importe|Saldo\n"
    "2025-01-05T23:30:00+01:00|Supermercado|-45,10|954,90\n"
    "2025-01-06T08:00:00+01:00|Farmacia|-12,00|942,90\n";

// A card: purchases positive, the payment negative.
constexpr std::string_view kCard =
    "Date,Description,Amount\n"
    "2025-03-01,BOOKSHOP,25.00\n"
    "2025-03-02,TRAIN TICKETS,48.20\n"
    "2025-03-04,RESTAURANT,61.04\n"
    "2025-03-09,ONLINE STORE,19.99\n"
    "2025-03-20,PAYMENT THANK YOU,-154.23\n";

// Every date reads day first and month first, and they differ: a question.
constexpr std::string_view kAmbiguousDates =
    "Date;Description;Amount\n"
    "03/04/2025;Rent;-700,00\n"
    "05/04/2025;Gym;-30,00\n";

// Every amount reads with either decimal mark, to different values: a question.
constexpr std::string_view kAmbiguousAmounts =
    "Date,Memo,Amount\n"
    "2025-04-01,Car,\"1,250\"\n"
    "2025-04-02,Bike,\"2,500\"\n";

// No header, and two money columns never filled together: out and in, which is asked.
constexpr std::string_view kTwoMoneyColumns =
    "2025-05-01;Miete;700,00;\n"
    "2025-05-02;Lohn;;2500,00\n"
    "2025-05-03;Kino;12,50;\n";

// Filled by position in the table below, so adding or moving a member means changing the rows to
// match. `header_row` counts lines from 1, with 0 for no header, while the column numbers count
// from 0.
struct Expected {
  const char* name;
  std::string_view bytes;
  char separator;
  TextEncoding encoding;
  std::size_t header_row;
  std::size_t date_column;
  DateOrder date_order;
  std::vector<std::size_t> description_columns;
  // An empty pair of braces in the table means that the layout has no such column. A layout fills
  // either `amount` or the pair `out` and `in`, not both.
  Column amount, out, in, direction, balance;
  DecimalMark decimal_mark;
  std::vector<std::string> questions;  // their subjects
};

TEST(CsvStatementTest, ProposesAMappingForEachLayoutFamily) {
  const Expected cases[] = {
      {"paid out, paid in",
       kPaidOutPaidIn,
       ',',
       TextEncoding::Utf8,
       2,
       0,
       DateOrder::DayMonthYear,
       {2},
       {},
       3,
       4,
       {},
       5,
       DecimalMark::Point,
       {}},
      {"German",
       kGerman,
       ';',
       TextEncoding::Windows1252,
       2,
       0,
       DateOrder::DayMonthYear,
       {2, 3},
       4,
       {},
       {},
       {},
       5,
       DecimalMark::Comma,
       {}},
      {"French",
       kFrench,
       '\t',
       TextEncoding::Utf8,
       1,
       0,
       DateOrder::DayMonthYear,
       {1},
       {},
       2,
       3,
       {},
       {},
       DecimalMark::Comma,
       {}},
      {"no header",
       kNoHeader,
       ',',
       TextEncoding::Utf8,
       0,
       0,
       DateOrder::MonthDayYear,
       {1},
       2,
       {},
       {},
       {},
       3,
       DecimalMark::Point,
       {}},
      {"direction column",
       kDirection,
       ';',
       TextEncoding::Utf8,
       1,
       0,
       DateOrder::YearMonthDay,
       {1},
       3,
       {},
       {},
       2,
       {},
       DecimalMark::Comma,
       {}},
      {"pipes and timestamps",
       kPipes,
       '|',
       TextEncoding::Utf8,
       1,
       0,
       DateOrder::YearMonthDay,
       {1},
       2,
       {},
       {},
       {},
       3,
       DecimalMark::Comma,
       {}},
      {"card",
       kCard,
       ',',
       TextEncoding::Utf8,
       1,
       0,
       DateOrder::YearMonthDay,
       {1},
       2,
       {},
       {},
       {},
       {},
       DecimalMark::Point,
       {"positive_is_money_out"}},
      {"ambiguous dates",
       kAmbiguousDates,
       ';',
       TextEncoding::Utf8,
       1,
       0,
       DateOrder::DayMonthYear,
       {1},
       2,
       {},
       {},
       {},
       {},
       DecimalMark::Comma,
       {"date_order"}},
      {"ambiguous amounts",
       kAmbiguousAmounts,
       ',',
       TextEncoding::Utf8,
       1,
       0,
       DateOrder::YearMonthDay,
       {1},
       2,
       {},
       {},
       {},
       {},
       DecimalMark::Point,
       {"decimal_mark"}},
      {"two money columns",
       kTwoMoneyColumns,
       ';',
       TextEncoding::Utf8,
       0,
       0,
       DateOrder::YearMonthDay,
       {1},
       {},
       2,
       3,
       {},
       {},
       DecimalMark::Comma,
       {"money_columns"}},
  };
  // The ASSERT in the loop leaves the whole test, so a layout without a proposal also stops the
  // ones after it from being checked.
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    const auto proposal = propose_mapping(c.bytes, today());
    ASSERT_TRUE(proposal.has_value()) << proposal.error();
    const StatementMapping& m = proposal->mapping;
    EXPECT_EQ(m.separator, c.separator);
    EXPECT_EQ(m.encoding, c.encoding);
    EXPECT_EQ(m.header_row, c.header_row);
    EXPECT_EQ(m.date_column, c.date_column);
    EXPECT_EQ(m.date_order, c.date_order);
    EXPECT_EQ(m.description_columns, c.description_columns);
    EXPECT_EQ(m.amount_column, c.amount);
    EXPECT_EQ(m.money_out_column, c.out);
    EXPECT_EQ(m.money_in_column, c.in);
    EXPECT_EQ(m.direction_column, c.direction);
    EXPECT_EQ(m.balance_column, c.balance);
    EXPECT_EQ(m.decimal_mark, c.decimal_mark);
    // Only the subjects are compared, in the order asked; the wording of a question can change
    // without touching this test.
    std::vector<std::string> subjects;
    for (const MappingQuestion& q : proposal->questions) subjects.push_back(q.subject);
    EXPECT_EQ(subjects, c.questions);
  }
}

// One expected row, with date and amount as printed text. Amounts are signed as the account sees
// them: negative leaves it, positive comes in.
struct Booked {
  std::size_t line;
  const char* date;
  const char* amount;
  const char* description;
};

// The size check guards the indexing below. As an ASSERT inside a helper it returns from the
// helper only, so the calling test carries on with its next statement after a failure.
void expect_rows(const Statement& statement, const std::vector<Booked>& expected) {
  ASSERT_EQ(statement.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(statement.rows[i].line, expected[i].line);
    EXPECT_EQ(statement.rows[i].date.to_string(), expected[i].date);
    EXPECT_EQ(statement.rows[i].amount.to_string(), expected[i].amount);
    EXPECT_EQ(statement.rows[i].description, expected[i].description);
  }
}

// Proposes and reads in one go, leaving any questions unanswered. ASSERT macros need a function
// that returns void, so failures are recorded with EXPECT and an empty statement is returned,
// which then fails the row count in expect_rows.
Statement read_as_proposed(std::string_view bytes) {
  const auto proposal = propose_mapping(bytes, today());
  EXPECT_TRUE(proposal.has_value()) << proposal.error();
  if (!proposal) return {};
  const auto statement = read_csv_statement(bytes, proposal->mapping, today());
  EXPECT_TRUE(statement.has_value()) << statement.error();
  return statement.value_or(Statement{});
}

// Amounts in a money-out column are written without a sign and must come out negative: a paid out
// 12.00 is booked as -12.00, while 1,500.00 in the paid in column stays positive.
TEST(CsvStatementTest, MoneyOutColumnsLeaveTheAccount) {
  const Statement paid = read_as_proposed(kPaidOutPaidIn);
  expect_rows(paid, {{3, "2025-02-03", "-12.00", "CORNER SHOP"},
                     {4, "2025-02-04", "1500.00", "SALARY ACME LTD"},
                     {5, "2025-02-05", "-60.50", "POWER CO"}});
  EXPECT_TRUE(paid.unread.empty());
  // Must hold before the balance is dereferenced. The statement runs oldest first, so its closing
  // balance and date come from the last row.
  ASSERT_TRUE(paid.closing_balance.has_value());
  EXPECT_EQ(paid.closing_balance->to_string(), "1927.50");
  EXPECT_EQ(paid.closing_date->to_string(), "2025-02-05");

  // The same rule with French headings; "1 250,00" also shows a blank grouping thousands.
  const Statement french = read_as_proposed(kFrench);
  expect_rows(french, {{2, "2025-01-06", "-850.00", "Loyer janvier"},
                       {3, "2025-01-10", "1250.00", "Virement re\xC3\xA7u"},
                       {4, "2025-01-28", "-4.20", "Boulangerie"}});
  // This layout has no balance column, so the closing balance has to stay empty rather than become
  // zero.
  EXPECT_FALSE(french.closing_balance.has_value());
}

TEST(CsvStatementTest, EachLayoutReadsItsSignsAndDates) {
  // Two description columns are joined with " - ", and the windows-1252 bytes come out as UTF-8.
  // "2.950,00" loses its grouping dot and becomes 2950.00.
  expect_rows(read_as_proposed(kGerman),
              {{3, "2025-01-02", "-85.00", "Stadtwerke - Abschlag Januar"},
               {4, "2025-01-15", "-3.40",
                "B\xC3\xA4"
                "ckerei M\xC3\xBCller - Kartenzahlung"},
               {5, "2025-01-31", "2950.00", "Arbeitgeber GmbH - Gehalt"}});
  expect_rows(read_as_proposed(kNoHeader), {{1, "2025-01-02", "-4.50", "COFFEE HOUSE #12"},
                                            {2, "2025-01-15", "2000.00", "PAYROLL DEPOSIT"},
                                            {3, "2025-01-20", "-220.00", "GROCERY MART"}});
  // The sign comes from the direction column alone: 12,35 with "Af" is booked as -12.35, 2100,00
  // with "Bij" as 2100.00.
  expect_rows(read_as_proposed(kDirection), {{2, "2025-01-05", "-12.35", "Albert Heijn"},
                                             {3, "2025-01-25", "2100.00", "Salaris"}});
  // Only the calendar day of a timestamp is kept, here the day as written in the file.
  expect_rows(read_as_proposed(kPipes), {{2, "2025-01-05", "-45.10", "Supermercado"},
                                         {3, "2025-01-06", "-12.00", "Farmacia"}});
}

// Takes a proposal, changes the one setting its question is about and reads the same bytes again,
// which is how an answer from the user takes effect.
TEST(CsvStatementTest, AnsweredQuestionsChangeTheReading) {
  auto proposal = propose_mapping(kCard, today());
  ASSERT_TRUE(proposal.has_value());
  const auto as_given = read_csv_statement(kCard, proposal->mapping, today());
  ASSERT_TRUE(as_given.has_value());
  // Until the question is answered the signs stay as in the file, so the purchase still looks like
  // money coming in.
  EXPECT_EQ(as_given->rows[0].amount.to_string(), "25.00");
  proposal->mapping.positive_is_money_out = true;
  const auto card = read_csv_statement(kCard, proposal->mapping, today());
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->rows[0].amount.to_string(), "-25.00");  // a purchase
  EXPECT_EQ(card->rows[4].amount.to_string(), "154.23");  // the payment to the card

  auto dates = propose_mapping(kAmbiguousDates, today());
  ASSERT_TRUE(dates.has_value());
  ASSERT_EQ(dates->questions.size(), 1U);
  // The proposed order comes first among the choices, matching the mapping, which holds
  // DayMonthYear at this point.
  EXPECT_EQ(dates->questions[0].choices,
            (std::vector<std::string>{"DayMonthYear", "MonthDayYear"}));
  dates->mapping.date_order = DateOrder::MonthDayYear;
  const auto month_first = read_csv_statement(kAmbiguousDates, dates->mapping, today());
  ASSERT_TRUE(month_first.has_value());
  // "03/04/2025" was 3 April under the proposal and is 4 March now.
  EXPECT_EQ(month_first->rows[0].date.to_string(), "2025-03-04");

  auto amounts = propose_mapping(kAmbiguousAmounts, today());
  ASSERT_TRUE(amounts.has_value());
  amounts->mapping.decimal_mark = DecimalMark::Comma;
  const auto comma = read_csv_statement(kAmbiguousAmounts, amounts->mapping, today());
  ASSERT_TRUE(comma.has_value());
  // "1,250" is 1250 with the proposed point and 1.250 with a comma; the third decimal stays in the
  // printed form.
  EXPECT_EQ(comma->rows[0].amount.to_string(), "1.250");
}

// Of the ten lines, the title and the header are passed over, two become rows and six are reported
// as unread with a reason. A line that cannot be booked must show up in `unread`, so that the user
// can see what would be left out of the import.
TEST(CsvStatementTest, EveryLineThatIsNoTransactionIsAccountedFor) {
  constexpr std::string_view kBank =
      "Account 0012 3456;;;\n"
      "Date;Description;Amount;Balance\n"
      "01.06.2025;Opening balance;;1000,00\n"
      ";Card payment pending;-9,99;\n"
      "02.06.2025;Transfer to savings;-100,00;900,00\n"
      ";ref. 2025-06 monthly;;\n"
      "03.06.2025;Refund;12,3,4;\n"
      "04.06.2025;Broken line\n"
      "05.06.2025;Interest;0,45;900,45\n"
      "\"06.06.2025;Quote never closed;1,00;901,45\n";
  // Written by hand so that the test depends on the reader alone and not on what propose_mapping
  // makes of such a broken file.
  const StatementMapping mapping{.separator = ';',
                                 .encoding = TextEncoding::Utf8,
                                 .header_row = 2,
                                 .date_column = 0,
                                 .date_order = DateOrder::DayMonthYear,
                                 .description_columns = {1},
                                 .amount_column = 2,
                                 .balance_column = 3,
                                 .decimal_mark = DecimalMark::Comma};
  const auto statement = read_csv_statement(kBank, mapping, today());
  ASSERT_TRUE(statement.has_value()) << statement.error();
  expect_rows(*statement, {{5, "2025-06-02", "-100.00", "Transfer to savings"},
                           {9, "2025-06-05", "0.45", "Interest"}});
  const struct {
    std::size_t line;
    const char* reason;
  } unread[] = {
      {3, "No amount"},
      {4, "No date"},
      {6, "No date or amount: the description of the line before, continued?"},
      {7, "Unable to parse amount: 12,3,4"},
      {8, "Line has 2 fields, expected 3"},
      {10, "A quoted field is not closed"},
  };
  // Stops the test before the loop could index past the end of a shorter list.
  ASSERT_EQ(statement->unread.size(), std::size(unread));
  for (std::size_t i = 0; i < std::size(unread); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(statement->unread[i].line, unread[i].line);
    EXPECT_EQ(statement->unread[i].reason, unread[i].reason);
  }
  // The line is kept as it stands in the file, separators included, so that the user can recognise
  // it.
  EXPECT_EQ(statement->unread[1].text, ";Card payment pending;-9,99;");
  EXPECT_EQ(statement->closing_balance->to_string(), "900.45");
}

// The closing balance belongs to the latest date and not to the last line. Here the dates run
// downwards, so the first row's 492.00 is the closing balance, and 500.00 from the last row is the
// older one.
TEST(CsvStatementTest, NewestFirstStatementsCloseOnTheirFirstRow) {
  constexpr std::string_view kNewestFirst =
      "Date,Description,Amount,Balance\n"
      "2025-07-03,Lunch,-8.00,492.00\n"
      "2025-07-01,Deposit,500.00,500.00\n";
  const auto proposal = propose_mapping(kNewestFirst, today());
  ASSERT_TRUE(proposal.has_value());
  const auto statement = read_csv_statement(kNewestFirst, proposal->mapping, today());
  ASSERT_TRUE(statement.has_value());
  EXPECT_EQ(statement->closing_balance->to_string(), "492.00");
  EXPECT_EQ(statement->closing_date->to_string(), "2025-07-03");
}

// Two ways for a statement to name the side in words: a direction column, and a mark written next
// to the amount.
TEST(CsvStatementTest, TrailingCreditMarksAndDirectionWordsSetTheSide) {
  constexpr std::string_view kMarks =
      "Date,Details,Amount,Type\n"
      "2025-08-01,Shop,12.00,DR\n"
      "2025-08-02,Refund,5.00,CR\n"
      "2025-08-03,Odd,1.00,??\n";
  // Separator, encoding, date column, date order and decimal mark are left at their defaults, so
  // the sample has to suit them: commas, the date first and ISO dates.
  StatementMapping mapping{
      .header_row = 1, .description_columns = {1}, .amount_column = 2, .direction_column = 3};
  auto statement = read_csv_statement(kMarks, mapping, today());
  ASSERT_TRUE(statement.has_value());
  expect_rows(*statement,
              {{2, "2025-08-01", "-12.00", "Shop"}, {3, "2025-08-02", "5.00", "Refund"}});
  ASSERT_EQ(statement->unread.size(), 1U);
  // A direction that is not understood makes the line unread instead of letting the unsigned 1.00
  // pass as money in.
  EXPECT_EQ(statement->unread[0].reason, "Unknown direction: ??");

  // A card statement's own "CR" wins over its purchases-are-positive convention.
  constexpr std::string_view kCardMarks =
      "Date,Details,Amount\n"
      "2025-08-01,Shop,12.00\n"
      "2025-08-02,Refund,5.00 CR\n";
  // Assigning a whole new mapping also clears the direction column set above, which this sample
  // does not have.
  mapping = {.header_row = 1,
             .description_columns = {1},
             .amount_column = 2,
             .positive_is_money_out = true};
  statement = read_csv_statement(kCardMarks, mapping, today());
  ASSERT_TRUE(statement.has_value());
  // The unmarked 12.00 turns negative under the card convention, while "5.00 CR" says for itself
  // that it is money in and stays positive.
  expect_rows(*statement,
              {{2, "2025-08-01", "-12.00", "Shop"}, {3, "2025-08-02", "5.00", "Refund"}});
}

TEST(CsvStatementTest, TextNotInTheMappingsEncodingIsRefusedWithAHint) {
  StatementMapping mapping{.separator = ';',
                           .header_row = 1,
                           .description_columns = {1},
                           .amount_column = 2,
                           .decimal_mark = DecimalMark::Comma};
  const auto statement = read_csv_statement(kGerman, mapping, today());
  ASSERT_FALSE(statement.has_value());
  EXPECT_EQ(statement.error(),
            "The statement is not valid UTF-8 text (line 1); choose its encoding");
  // The user picks another encoding: the proposal follows it.
  const auto latin = propose_mapping(kGerman, today(), TextEncoding::Latin1);
  ASSERT_TRUE(latin.has_value());
  // The caller's encoding is taken over even though detection alone gives Windows1252 for the same
  // bytes.
  EXPECT_EQ(latin->mapping.encoding, TextEncoding::Latin1);
  // Headings are handed out as UTF-8: the single byte \xE4 in the file has become \xC3\xA4.
  EXPECT_EQ(latin->headings[2], "Auftraggeber/Empf\xC3\xA4nger");
}

// The totals are taken from rows already read, so they check the signs as well: 85.00 and 3.40 add
// up to 88.40 going out, shown as a positive amount, against 2950.00 coming in.
TEST(CsvStatementTest, TotalsMatchTheFile) {
  const Statement german = read_as_proposed(kGerman);
  const auto totals = totals_of(german);
  ASSERT_TRUE(totals.has_value()) << totals.error();
  EXPECT_EQ(totals->count, 3U);
  EXPECT_EQ(totals->money_in.to_string(), "2950.00");
  EXPECT_EQ(totals->money_out.to_string(), "88.40");
  ASSERT_TRUE(totals->closing_balance.has_value());
  EXPECT_EQ(totals->closing_balance->to_string(), "4361.60");

  // Sums that do not fit are an error, never a wrap.
  Statement huge;
  // One such amount still parses, as the check below makes sure, so the failure can only come from
  // adding the second.
  const auto big = ledger::Decimal::parse("79228162514264337593543950335");
  ASSERT_TRUE(big.has_value());
  huge.rows.resize(2);
  // Both rows are positive and so go into the same sum; with opposite signs they would land in
  // money in and money out and each would fit.
  for (StatementRow& row : huge.rows) row.amount = *big;
  const auto overflow = totals_of(huge);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error(), "The statement's totals do not fit an amount");
}

// Counting characters would not be enough. In the first case commas occur in the data rows but not
// in the header, while ';' splits the three lines into three fields each. In the second the
// semicolons stand inside quotes and split nothing. Text with a single column has no separator to
// find and falls back to a comma.
TEST(CsvStatementTest, SeparatorIsTheOneThatSplitsRowsAlike) {
  const struct {
    const char* name;
    std::string_view text;
    char separator;
  } cases[] = {
      {"decimal commas inside ';' rows", "a;b;c\n1;x;3,40\n2;y;-1,00\n", ';'},
      {"commas in quotes", "a,b,c\n1,\"x; y\",3\n2,\"z; w\",4\n", ','},
      {"tabs", "a\tb\tc\n1\tx, y\t3\n", '\t'},
      {"pipes", "a|b\n1|2\n", '|'},
      {"one column", "a\nb\n", ','},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_separator(c.text), c.separator);
  }
}

}  // namespace
}  // namespace quorvale::statements
