// OFX and QFX statements through libofx: 1.x SGML and 2.x XML, bank and card, several
// accounts in one file, exact amounts and calendar dates, and files that cannot be read.
#include "statements/ofx_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvale::statements {
namespace {

const char* const kSgmlHeader =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
    "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";

const char* const kSignOn =
    "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260301120000"
    "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n";

// Both fragments are pasted in as they are. Each transaction should end in a line break to keep
// one per line, and an empty ledger_balance leaves the balance element out altogether. In SGML the
// value elements need no closing tag: the next tag ends the value, while the groups around them
// are closed.
std::string sgml_bank_statement(const std::string& account, const std::string& transactions,
                                const std::string& ledger_balance) {
  return "<STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n<STMTRS><CURDEF>USD"
         "<BANKACCTFROM><BANKID>999888777<ACCTID>" +
         account +
         "<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
         "<BANKTRANLIST><DTSTART>20260201<DTEND>20260228\n" +
         transactions + "</BANKTRANLIST>\n" + ledger_balance + "</STMTRS></STMTTRNRS>\n";
}

// An invented checking account of February 2026.
std::string sgml_file() {
  // The explicit std::string is needed because two character pointers cannot be joined with +. The
  // closing balance agrees with the rows from a start of zero: -61.04 + 2500.10 + 0.10 = 2439.16.
  // Keep that in step when changing an amount, so the example stays a believable statement.
  return std::string(kSgmlHeader) + "<OFX>\n" + kSignOn + "<BANKMSGSRSV1>\n" +
         sgml_bank_statement(
             "1234567",
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260205<TRNAMT>-61.04<FITID>A1001"
             "<NAME>SAFEWAY #1552<MEMO>POS purchase</STMTTRN>\n"
             "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260210230000.000[-5:EST]<TRNAMT>2500.10"
             "<FITID>A1002<NAME>Widgetworks payroll</STMTTRN>\n"
             "<STMTTRN><TRNTYPE>INT<DTPOSTED>20260227<TRNAMT>0.10<FITID>A1003"
             "<MEMO>Interest paid</STMTTRN>\n",
             "<LEDGERBAL><BALAMT>2439.16<DTASOF>20260228</LEDGERBAL>") +
         "</BANKMSGSRSV1></OFX>\n";
}

// Amounts and dates are compared as text, which also checks the digits kept: 2500.10 must not come
// back as 2500.1, nor 0.10 as a nearby binary fraction.
TEST(OfxReader, ASgmlBankStatementKeepsFitidExactAmountsAndCalendarDates) {
  const auto statements = read_ofx(sgml_file());
  ASSERT_TRUE(statements.has_value()) << statements.error();
  ASSERT_EQ(statements->size(), 1u);
  const Statement& s = statements->front();
  EXPECT_EQ(s.account, "1234567");
  // GoogleTest evaluates what is streamed only when the check fails, so front() is not called on
  // an empty list here. The same holds for error() after a has_value() check.
  EXPECT_TRUE(s.unread.empty()) << s.unread.front().reason;
  ASSERT_EQ(s.rows.size(), 3u);
  // The lines follow from the assembled text: 10 of header, then the OFX tag on 11, the sign-on on
  // 12, the message set on 13, and three lines opening the account block. The first transaction is
  // therefore on 17, and the other two follow on 18 and 19.
  const struct {
    std::size_t line;
    const char* date;
    const char* amount;
    const char* description;
    const char* memo;
    const char* reference;
  } expected[] = {
      {17, "2026-02-05", "-61.04", "SAFEWAY #1552", "POS purchase", "A1001"},
      // 23:00 in New York is already the 11th in UTC: the bank's own date counts.
      {18, "2026-02-10", "2500.10", "Widgetworks payroll", "", "A1002"},
      // a memo alone describes the row
      {19, "2026-02-27", "0.10", "Interest paid", "", "A1003"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const StatementRow& row = s.rows[i];
    EXPECT_EQ(row.line, expected[i].line);
    EXPECT_EQ(row.date.to_string(), expected[i].date);
    EXPECT_EQ(row.amount.to_string(), expected[i].amount);
    EXPECT_EQ(row.description, expected[i].description);
    EXPECT_EQ(row.memo, expected[i].memo);
    EXPECT_EQ(row.reference, expected[i].reference);
  }
  ASSERT_TRUE(s.closing_balance.has_value());
  EXPECT_EQ(s.closing_balance->to_string(), "2439.16");
  ASSERT_TRUE(s.closing_date.has_value());
  EXPECT_EQ(s.closing_date->to_string(), "2026-02-28");
}

// The same reader must cope with closed tags, the card elements in place of the bank ones, and an
// escaped ampersand, which has to arrive decoded in the description. One posting date is a bare
// day and the other has a time but no zone; the second still reads as 2026-02-20. The negative
// closing balance keeps its sign: money owed on the card.
TEST(OfxReader, AnXmlCardStatement) {
  const std::string file =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
      "NEWFILEUID=\"NONE\"?>\n"
      "<OFX>\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
      "<DTSERVER>20260301</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1>\n"
      "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE>"
      "<SEVERITY>INFO</SEVERITY></STATUS>\n"
      "<CCSTMTRS><CURDEF>EUR</CURDEF><CCACCTFROM><ACCTID>4000111122223333</ACCTID></CCACCTFROM>\n"
      "<BANKTRANLIST><DTSTART>20260201</DTSTART><DTEND>20260228</DTEND>\n"
      "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260203</DTPOSTED><TRNAMT>-19.99</TRNAMT>"
      "<FITID>C-77</FITID><NAME>Bookshop &amp; Cafe</NAME></STMTTRN>\n"
      "<STMTTRN><TRNTYPE>PAYMENT</TRNTYPE><DTPOSTED>20260220120000</DTPOSTED>"
      "<TRNAMT>500.00</TRNAMT><FITID>C-78</FITID><NAME>Payment, thank you</NAME></STMTTRN>\n"
      "</BANKTRANLIST>\n"
      "<LEDGERBAL><BALAMT>-1234.50</BALAMT><DTASOF>20260228</DTASOF></LEDGERBAL>\n"
      "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>\n"
      "</OFX>\n";
  const auto statements = read_ofx(file);
  ASSERT_TRUE(statements.has_value()) << statements.error();
  ASSERT_EQ(statements->size(), 1u);
  const Statement& s = statements->front();
  EXPECT_EQ(s.account, "4000111122223333");
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].description, "Bookshop & Cafe");
  EXPECT_EQ(s.rows[0].amount.to_string(), "-19.99");  // a purchase leaves the card's side
  EXPECT_EQ(s.rows[0].reference, "C-77");
  EXPECT_EQ(s.rows[1].amount.to_string(), "500.00");
  EXPECT_EQ(s.rows[1].date.to_string(), "2026-02-20");
  ASSERT_TRUE(s.closing_balance.has_value());
  EXPECT_EQ(s.closing_balance->to_string(), "-1234.50");
}

// Both blocks sit in one message set, and the statements come back in file order with their rows
// kept apart. The amounts 40 and -1.5 are written without two decimals on purpose of the check
// below: -1.5 is returned with the one decimal it had, not padded to -1.50.
TEST(OfxReader, SeveralAccountsInOneFileAreOneStatementEach) {
  const std::string file =
      std::string(kSgmlHeader) + "<OFX>\n" + kSignOn + "<BANKMSGSRSV1>\n" +
      sgml_bank_statement("1111",
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260202<TRNAMT>-5.00<FITID>X1"
                          "<NAME>Kiosk</STMTTRN>\n",
                          "<LEDGERBAL><BALAMT>95.00<DTASOF>20260228</LEDGERBAL>") +
      sgml_bank_statement("2222",
                          "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260203<TRNAMT>40<FITID>Y1"
                          "<NAME>Transfer in</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260204<TRNAMT>-1.5<FITID>Y2"
                          "<NAME>Fee</STMTTRN>\n",
                          "") +
      "</BANKMSGSRSV1></OFX>\n";
  const auto statements = read_ofx(file);
  ASSERT_TRUE(statements.has_value()) << statements.error();
  // An ASSERT leaves the test at once, so the indexing below is not reached when a statement is
  // missing. An EXPECT would carry on into it.
  ASSERT_EQ(statements->size(), 2u);
  EXPECT_EQ((*statements)[0].account, "1111");
  ASSERT_EQ((*statements)[0].rows.size(), 1u);
  EXPECT_EQ((*statements)[0].rows[0].reference, "X1");
  EXPECT_EQ((*statements)[0].closing_balance->to_string(), "95.00");
  EXPECT_EQ((*statements)[1].account, "2222");
  ASSERT_EQ((*statements)[1].rows.size(), 2u);
  EXPECT_EQ((*statements)[1].rows[1].amount.to_string(), "-1.5");
  EXPECT_FALSE((*statements)[1].closing_balance.has_value());  // the second gives none
}

// The two texts fail at different stages and so give different errors. The CSV has no OFX header
// or tag at all, while the other has a valid header but breaks off inside a transaction, with an
// amount that is no number.
TEST(OfxReader, FilesThatAreNotStatementsAreRefusedQuietly) {
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"a CSV statement", "Date,Amount\n2026-01-01,5\n", "The file is not an OFX statement"},
      {"nothing readable",
       std::string(kSgmlHeader) + "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>"
                                  "<STMTTRN><TRNAMT>abc",
       "The OFX file could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both streams are captured before the call, so that anything printed while reading is caught.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto statements = read_ofx(c.text);
    // Fetching the text also ends the capture. Both are fetched before the ASSERT below, which
    // could otherwise leave the test with the output still redirected.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // libofx's messages are ours to give
    ASSERT_FALSE(statements.has_value());
    EXPECT_EQ(statements.error(), c.error);
  }
}

}  // namespace
}  // namespace quorvale::statements
