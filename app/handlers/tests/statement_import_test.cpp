// Statements of every format through preview_statement and import_statement: a layout mapped
// once and read again unasked, rows categorised by rule, guess or "Uncategorised", every
// imported transaction balanced, duplicates found (by FITID on re-import, by payee for hand
// entries) and matched instead of added, and choices that no longer fit refused.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "ledger/books.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

namespace dom = simdjson::dom;

// The conversion throws when the element is not a JSON string, so a missing or null field ends the
// test there. Copying into a std::string keeps the value usable after parser_ has parsed something
// else.
std::string text(dom::element e) { return std::string(std::string_view(e)); }

// The ids are held as text because they are pasted straight into JSON arguments and compared with
// JSON answers. bank_ is the account every statement here is read for; the other three serve as
// the far side of an entry.
class StatementOfAnyFormatTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset", "1000").id.to_string();
    dining_ = add_account("Dining", "Expense").id.to_string();
    salary_ = add_account("Salary", "Revenue").id.to_string();
    // The QIF test leans on this name: its split category "Groceries" has to end up on this
    // account.
    groceries_ = add_account("Groceries", "Expense").id.to_string();
  }

  // The bytes go to disk as given, so a statement may hold text that is not UTF-8. The path comes
  // back as text, ready for args().
  std::string statement(const std::string& name, const std::string& bytes) {
    const fs::path path = data_dir() / name;
    write_file(path, bytes);
    return path.string();
  }

  // The extra text is inserted as it stands after account_id, so it must be empty or start with a
  // comma, as the result of choice() does. The path is not escaped either, so it must hold no
  // quotes or backslashes.
  std::string args(const std::string& path, const std::string& more = "") {
    return R"({"path":")" + path + R"(","account_id":")" + bank_ + '"' + more + "}";
  }

  // The returned element points into memory owned by parser_, so the next preview makes it and
  // everything read from it invalid. Whatever a test needs later, such as a finished choice, has
  // to be a string built before that.
  dom::element preview(const std::string& path, const std::string& more = "") {
    answer_ = ok("preview_statement", args(path, more));
    dom::element root;
    // EXPECT is used because ASSERT cannot return from a function that has a value to give back.
    // The raw answer is printed, since a parse failure says little without it.
    EXPECT_EQ(parser_.parse(answer_).get(root), simdjson::SUCCESS) << answer_;
    return root;
  }

  // Every row of the last preview, as it was proposed.
  static std::string all_rows(dom::element preview) {
    std::string rows;
    const std::size_t count = dom::array(preview["rows"]).size();
    for (std::size_t i = 0; i < count; ++i) {
      // A row named by its number alone carries no account, description or match, which accepts
      // the proposal. Three rows give {"row":0},{"row":1},{"row":2}.
      rows += (i ? "," : "") + std::string(R"({"row":)") + std::to_string(i) + "}";
    }
    return rows;
  }

  // The fingerprint ties the choice to the preview it came from; the import refuses it once the
  // books or the reading differ. The rows come as joined objects without their brackets, from
  // all_rows() or written by hand.
  static std::string choice(dom::element preview, const std::string& rows) {
    return R"(,"choice":{"fingerprint":")" + text(preview["fingerprint"]) + R"(","rows":[)" +
           rows + "]}";
  }

  std::vector<ledger::Transaction> transactions() { return repo().books.transactions; }

  std::string bank_, dining_, salary_, groceries_;
  // The raw text of the last preview, kept so that assertions can print it when they fail.
  std::string answer_;
  dom::parser parser_;
};

// A semicolon, decimal-comma, windows-1252 statement with a title line before its header.
const std::string kFirstStatement =
    "Kontoauszug Girokonto 12345\r\n"
    "Datum;Text;Betrag\r\n"
    "01.03.2024;Caf\xE9 Rio;-3,40\r\n"
    "02.03.2024;Gehalt M\xE4rz;2950,00\r\n"
    "15.03.2024;Kiosk 24;-12,10\r\n"
    "Saldo;;3934,50\r\n";

// The order matters: the hand entry and the rule must be in the books before the first preview,
// and the second preview must come after the import that saves the mapping. The undo comes last
// because it removes that mapping.
TEST_F(StatementOfAnyFormatTest, ALayoutIsMappedOnceCategorisedAndBookedBalanced) {
  // A hand entry teaches the payee; a rule sends the salary to its account.
  const std::string nil = "00000000-0000-0000-0000-000000000000";
  // The nil ids are placeholders that the command replaces with new ones. The payee is UTF-8 here
  // but windows-1252 in the statement, so the two agree only once the statement has been decoded.
  ok("add_transaction", R"({"transaction":{"id":")" + nil +
                            R"(","status":"Recorded","entries":[{"id":")" + nil +
                            R"(","transaction_id":")" + nil +
                            R"(","date":"2024-02-10","description":"Café Rio","account_id":")" +
                            dining_ + R"(","entry_type":"Debit","amount":"5.00"},{"id":")" + nil +
                            R"(","transaction_id":")" + nil +
                            R"(","date":"2024-02-10","description":"Café Rio","account_id":")" +
                            bank_ + R"(","entry_type":"Credit","amount":"5.00"}]}})");
  // The rule text is in lower case while the statement says "Gehalt", so the match has to ignore
  // case. The clean description is what gets booked in place of the bank's wording.
  ok("add_rule", R"({"rule":{"id":")" + nil +
                     R"(","description_match":"StartsWith","description_text":"gehalt",)"
                     R"("account_id":")" +
                     salary_ + R"(","clean_description":"Salary"}})");

  const std::string first = statement("march.csv", kFirstStatement);
  dom::element p = preview(first);
  EXPECT_EQ(text(p["format"]), "CSV");
  EXPECT_EQ(text(p["mapping_source"]), "Proposed");
  // The byte E9 followed by a space is not valid UTF-8, which rules that encoding out.
  EXPECT_EQ(text(p["encoding"]), "windows-1252");
  EXPECT_EQ(text(p["mapping"]["separator"]), ";");
  EXPECT_EQ(text(p["mapping"]["decimal_mark"]), "Comma");
  // The first two dates could be read either way round, but 15.03.2024 has no month 15, so the day
  // must come first.
  EXPECT_EQ(text(p["mapping"]["date_order"]), "DayMonthYear");
  EXPECT_EQ(text(p["headings"].at(1)), "Text");
  // No question is left open, because the rows settle the separator, the decimal mark and the date
  // order by themselves.
  EXPECT_EQ(dom::array(p["questions"]).size(), 0u) << answer_;
  ASSERT_EQ(dom::array(p["rows"]).size(), 3u) << answer_;
  // The description is the bank's text after decoding, and booked is what would go into the books.
  // They differ only where the rule supplies a clean description.
  const struct {
    const char* date;
    const char* description;
    const char* amount;
    const char* source;
    const char* booked;
  } expected[] = {
      {"2024-03-01", "Café Rio", "-3.40", "Guess", "Café Rio"},
      {"2024-03-02", "Gehalt März", "2950.00", "Rule", "Salary"},
      {"2024-03-15", "Kiosk 24", "-12.10", "Uncategorised", "Kiosk 24"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].description);
    dom::element row = p["rows"].at(i);
    EXPECT_EQ(text(row["date"]), expected[i].date);
    EXPECT_EQ(text(row["description"]), expected[i].description);
    EXPECT_EQ(text(row["amount"]), expected[i].amount);
    EXPECT_EQ(text(row["source"]), expected[i].source);
    EXPECT_EQ(text(row["booked_description"]), expected[i].booked);
    // The hand entry shares the payee of the first row but is for 5.00 in February, not 3.40 in
    // March, so it teaches the category without counting as a duplicate.
    EXPECT_TRUE(row["duplicate"].is_null());
  }
  EXPECT_EQ(text(p["rows"].at(0)["other_account_id"]), dining_);
  EXPECT_EQ(text(p["rows"].at(1)["other_account_id"]), salary_);
  EXPECT_TRUE(p["rows"].at(2)["other_account_id"].is_null());  // no "Uncategorised" yet
  ASSERT_EQ(dom::array(p["unread"]).size(), 1u);
  // Lines are counted from 1 and include the title, which makes the Saldo line, with its empty
  // date, the sixth.
  EXPECT_EQ(std::uint64_t(p["unread"].at(0)["line"]), 6u);
  EXPECT_EQ(text(p["totals"]["money_in"]), "2950.00");
  // 3.40 and 12.10 add up to 15.50, given without a sign. The balance on the unread line does not
  // enter the totals.
  EXPECT_EQ(text(p["totals"]["money_out"]), "15.50");
  // A preview must leave the books file alone; the mapping is saved by the import further down.
  const std::string before_import = read_file(data_dir() / "household.json");
  EXPECT_EQ(before_import.find("statement_mapping"), std::string::npos);

  const std::string outcome = ok("import_statement", args(first, choice(p, all_rows(p))));
  EXPECT_EQ(outcome, R"({"imported":3,"matched":0,"uncategorised":1})");
  const ledger::Books& books = repo().books;
  ASSERT_EQ(books.transactions.size(), 4u);
  // Index 0 is the hand entry, and the imported rows follow in statement order. The statement's
  // own account is the first entry of each, and equal amounts on opposite sides make the pair
  // balance.
  for (std::size_t i = 1; i < 4; ++i) {
    const ledger::Transaction& t = books.transactions[i];
    EXPECT_EQ(t.status, ledger::TransactionStatus::Recorded);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[0].account_id.to_string(), bank_);
    EXPECT_EQ(t.entries[0].amount, t.entries[1].amount);
    EXPECT_NE(t.entries[0].entry_type, t.entries[1].entry_type);
  }
  EXPECT_EQ(books.transactions[2].entries[0].entry_type, ledger::Side::Debit);  // money in
  EXPECT_EQ(books.transactions[2].entries[1].account_id.to_string(), salary_);
  EXPECT_EQ(books.transactions[2].entries[0].description, "Salary");
  // The import created this account for the Kiosk row; the preview could only show null for it.
  EXPECT_EQ(account("Uncategorised").account_type, ledger::AccountType::Expense);
  EXPECT_NE(read_file(data_dir() / "household.json").find("statement_mapping"),
            std::string::npos);

  // The next month of the same bank reads with the kept mapping: nothing to ask.
  const std::string second =
      statement("april.csv",
                "Kontoauszug Girokonto 12345\r\nDatum;Text;Betrag\r\n03.04.2024;Caf\xE9 Rio;-4,00\r\n");
  p = preview(second);
  EXPECT_EQ(text(p["mapping_source"]), "Saved");
  EXPECT_EQ(dom::array(p["questions"]).size(), 0u);
  EXPECT_EQ(text(p["rows"].at(0)["amount"]), "-4.00");
  EXPECT_EQ(text(p["rows"].at(0)["source"]), "Guess");

  // One undo takes the whole first import back, the kept mapping and Uncategorised with it.
  ok("undo");
  // The hand entry is what remains, because it was a change of its own made before the import.
  EXPECT_EQ(transactions().size(), 1u);
  EXPECT_EQ(read_file(data_dir() / "household.json").find("Uncategorised"), std::string::npos);
}

// The first two rows agree in date, amount and name, and differ only in FITID. Both must be
// imported, and on the second reading each must find its own transaction.
TEST_F(StatementOfAnyFormatTest, AnOfxFileImportedTwiceIsAllDuplicatesTheSecondTime) {
  // This is the SGML form of OFX, where a value such as -61.04 has no closing tag and ends at the
  // next tag.
  const std::string ofx =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
      "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260301"
      "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS>"
      "<CODE>0<SEVERITY>INFO</STATUS>\n<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>555"
      "<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20260201<DTEND>20260228\n"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260205<TRNAMT>-61.04<FITID>A1<NAME>SAFEWAY #1552"
      "</STMTTRN>\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260205<TRNAMT>-61.04<FITID>A2"
      "<NAME>SAFEWAY #1552</STMTTRN>\n<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260210<TRNAMT>900"
      "<FITID>A3<NAME>Payroll</STMTTRN>\n</BANKTRANLIST>\n<LEDGERBAL><BALAMT>1777.92"
      "<DTASOF>20260228</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  const std::string path = statement("feb.ofx", ofx);
  dom::element p = preview(path);
  EXPECT_EQ(text(p["format"]), "OFX");
  // OFX names its own fields, so there are no columns to map.
  EXPECT_TRUE(p["mapping"].is_null());
  EXPECT_EQ(text(p["statements"].at(0)["account"]), "555");
  EXPECT_EQ(text(p["totals"]["closing_balance"]), "1777.92");
  // Built as a string now, because it is sent again after the next preview has replaced p.
  const std::string first_choice = choice(p, all_rows(p));
  EXPECT_EQ(ok("import_statement", args(path, first_choice)),
            R"({"imported":3,"matched":0,"uncategorised":3})");
  EXPECT_EQ(transactions()[1].fitid, "A2");

  p = preview(path);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text(p["rows"].at(i)["duplicate"]["kind"]), "Fitid");
    // Row and transaction are compared index by index, so the second SAFEWAY row must point to the
    // A2 transaction and not to its twin A1.
    EXPECT_EQ(text(p["rows"].at(i)["duplicate"]["transaction_id"]),
              transactions()[i].id.to_string());
  }
  // The first choice sent again no longer fits the books: nothing is imported twice.
  EXPECT_EQ(fails("import_statement", args(path, first_choice)),
            "The statement, its reading or the books have changed since it was previewed; "
            "preview it again.");
  EXPECT_EQ(transactions().size(), 3u);
}

// The hand entry and the bank's row agree in amount but lie a day apart and word the payee
// differently, so the match can only be a likely one that the user has to confirm.
TEST_F(StatementOfAnyFormatTest, AHandEntryIsMatchedByTheBanksRowInsteadOfAddedAgain) {
  const std::string nil = "00000000-0000-0000-0000-000000000000";
  ok("add_transaction", R"({"transaction":{"id":")" + nil +
                            R"(","status":"Recorded","entries":[{"id":")" + nil +
                            R"(","transaction_id":")" + nil +
                            R"(","date":"2026-02-05","description":"Safeway 61.04","account_id":")" +
                            groceries_ + R"(","entry_type":"Debit","amount":"61.04"},{"id":")" +
                            nil + R"(","transaction_id":")" + nil +
                            R"(","date":"2026-02-05","description":"Safeway 61.04","account_id":")" +
                            bank_ + R"(","entry_type":"Credit","amount":"61.04"}]}})");
  // The id has to be read back, since the command replaced the nil id that was sent.
  const std::string hand = transactions()[0].id.to_string();
  const std::string path = statement(
      "feb.csv", "Date,Description,Amount,Reference\n2026-02-06,SAFEWAY #1552,-61.04,R-9\n"
                 "2026-02-07,Fuel stop,-40.00,R-10\n");
  dom::element p = preview(path);
  EXPECT_EQ(text(p["rows"].at(0)["duplicate"]["kind"]), "Likely");
  EXPECT_EQ(text(p["rows"].at(0)["duplicate"]["transaction_id"]), hand);
  // The amount is signed as the statement's account sees it: the hand entry credits the bank with
  // 61.04, which is money out.
  EXPECT_EQ(text(p["rows"].at(0)["duplicate"]["amount"]), "-61.04");
  EXPECT_TRUE(p["rows"].at(1)["duplicate"].is_null());

  // Row 0 is tied to the hand entry, while row 1 names its own account and description. That
  // overrides the proposal and leaves nothing uncategorised.
  const std::string outcome = ok(
      "import_statement",
      args(path, choice(p, R"({"row":0,"match":")" + hand + R"("},{"row":1,"account_id":")" +
                                   groceries_ + R"(","description":"Fuel"})")));
  EXPECT_EQ(outcome, R"({"imported":1,"matched":1,"uncategorised":0})");
  ASSERT_EQ(transactions().size(), 2u);
  EXPECT_EQ(transactions()[0].fitid, "R-9");  // the next import finds it by reference
  EXPECT_EQ(transactions()[1].entries[1].account_id.to_string(), groceries_);
  EXPECT_EQ(transactions()[1].entries[0].description, "Fuel");
}

// The cases can share one preview because a refusal changes nothing, so the fingerprint stays
// valid from case to case.
TEST_F(StatementOfAnyFormatTest, ChoicesThatDoNotFitThePreviewAreRefusedAndChangeNothing) {
  const std::string path =
      statement("s.csv", "Date,Description,Amount\n2026-02-06,Shop,-1.00\n2026-02-07,Shop,-2.00\n");
  dom::element p = preview(path);
  const std::string unknown = "11111111-1111-4111-8111-111111111111";
  // In the second case the fingerprint is genuine but the mapping sent with it flips the sign of
  // the amounts, so the reading no longer agrees with it. The statement has rows 0 and 1, which
  // makes row 2 the first one past the end.
  const struct {
    const char* what;
    std::string more;
    std::string message;
  } cases[] = {
      {"another fingerprint", R"(,"choice":{"fingerprint":"00","rows":[{"row":0}]})",
       "The statement, its reading or the books have changed since it was previewed; preview it "
       "again."},
      {"another mapping",
       R"(,"mapping":{"separator":",","encoding":"UTF-8","header_row":1,"date_column":0,)"
       R"("date_order":"YearMonthDay","description_columns":[1],"amount_column":2,)"
       R"("decimal_mark":"Point","positive_is_money_out":true})" +
           choice(p, R"({"row":0})"),
       "The statement, its reading or the books have changed since it was previewed; preview it "
       "again."},
      {"a row past the end", choice(p, R"({"row":2})"), "Row 2 is not in the statement"},
      {"a row twice", choice(p, R"({"row":1},{"row":1})"), "Row 1 is chosen twice"},
      {"the own account on the other side",
       choice(p, R"({"row":0},{"row":1,"account_id":")" + bank_ + R"("})"),
       "Row 1: the other side is the statement's own account"},
      {"a match not in the books", choice(p, R"({"row":0,"match":")" + unknown + R"("})"),
       "Row 0: transaction " + unknown + " is not in the books"},
  };
  const std::string before = read_file(data_dir() / "household.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fails("import_statement", args(path, c.more)), c.message);
    EXPECT_TRUE(transactions().empty());
    // An import is all or nothing: where row 0 is acceptable and row 1 is not, row 0 must not be
    // booked either.
    EXPECT_EQ(read_file(data_dir() / "household.json"), before);
  }
}

TEST_F(StatementOfAnyFormatTest, AQifSplitIsOneTransactionOfSeveralEntries) {
  const std::string path = statement(
      "q.qif",
      "!Type:Bank\nD02/14/2026\nT-30.00\nPMarket\nSGroceries\n$-20.00\nSFuel\n$-10.00\n^\n");
  // The fixture has no Fuel account, so it is added before the preview for the second split's
  // category to find.
  ok("add_account", R"({"account":{"name":"Fuel","account_type":"Expense","starting_balance":"0"}})");
  dom::element p = preview(path);
  EXPECT_EQ(text(p["format"]), "QIF");
  ASSERT_EQ(dom::array(p["rows"].at(0)["splits"]).size(), 2u) << answer_;
  ok("import_statement", args(path, choice(p, all_rows(p))));
  ASSERT_EQ(transactions().size(), 1u);
  const auto& entries = transactions()[0].entries;
  // One entry for the bank and one for each split: 30.00 on the bank's side against 20.00 and
  // 10.00.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].amount, ledger::Decimal::parse("30.00").value());
  EXPECT_EQ(entries[1].account_id.to_string(), groceries_);
  EXPECT_EQ(entries[2].account_id, account("Fuel").id);
  EXPECT_EQ(entries[2].entry_type, ledger::Side::Debit);
}

}  // namespace
}  // namespace quorvale::testing
