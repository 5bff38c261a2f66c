// Previewing a statement and importing the rows chosen from it: which rows look already
// imported, the import of exactly the chosen rows, and a statement changed in between.
#include "statements/statement_preview.hpp"

#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "test_support/files.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// Checks the way from a statement file to entries in the books: recognising rows already recorded,
// previewing a CSV file, and importing the rows chosen from that preview. The first test calls the
// duplicate check directly on transactions built in memory. The others send commands to books in a
// temporary home, where a preview yields a fingerprint that the import must send back with its row
// numbers. Refused imports are followed by a look at the register and the books file, which must
// be as they were.
ledger::Transaction one_entry(const ledger::Uuid& account, const char* date, const char* text,
                              ledger::Side side, const char* amount,
                              ledger::TransactionStatus status) {
  ledger::Transaction t;
  // Every transaction gets a new id, so a row and a recorded entry can only match by their
  // contents, never by identity.
  t.id = ledger::Uuid::new_v4();
  t.status = status;
  // A date or amount that does not parse throws here, so a mistyped table row stops the test
  // instead of being compared.
  t.entries.emplace_back(ledger::Uuid::new_v4(), t.id, ledger::Date::parse_iso(date).value(), text,
                         account, side, ledger::Decimal::parse(amount).value(), std::nullopt);
  return t;
}

TEST(LikelyDuplicates, MatchesRecordedEntriesOfTheAccountOnce) {
  using enum ledger::Side;
  constexpr auto Recorded = ledger::TransactionStatus::Recorded;
  constexpr auto Projected = ledger::TransactionStatus::Projected;
  const ledger::Uuid bank = ledger::Uuid::new_v4();
  const ledger::Uuid card = ledger::Uuid::new_v4();
  ledger::Books books = ledger::Books::build_empty("B");
  // Each entry sets up one reason to match or not: Coffee differs from its row only in the scale
  // of the amount, Rent is only projected, and Books belongs to the card.
  books.transactions = {
      one_entry(bank, "2024-01-05", "Coffee", Credit, "4.5", Recorded),
      one_entry(bank, "2024-01-06", "Rent", Credit, "900", Projected),  // projected: no match
      one_entry(card, "2024-01-07", "Books", Credit, "12", Recorded),   // another account
      one_entry(bank, "2024-01-08", "Salary", Debit, "2000.00", Recorded),
  };
  struct Case {
    const char* name;
    ledger::Transaction row;
    bool duplicate;
  };
  // The order of these rows matters: the first Coffee row uses up the one recorded Coffee, which
  // leaves none for the equal row after it.
  const Case cases[] = {
      {"same value, other scale", one_entry(bank, "2024-01-05", "Coffee", Credit, "4.50", Recorded),
       true},
      {"the second of two equal rows",
       one_entry(bank, "2024-01-05", "Coffee", Credit, "4.50", Recorded), false},
      {"projected entry", one_entry(bank, "2024-01-06", "Rent", Credit, "900", Recorded), false},
      {"other account's entry", one_entry(bank, "2024-01-07", "Books", Credit, "12", Recorded),
       false},
      {"other side", one_entry(bank, "2024-01-08", "Salary", Credit, "2000", Recorded), false},
      {"other date", one_entry(bank, "2024-01-09", "Salary", Debit, "2000", Recorded), false},
      {"other description", one_entry(bank, "2024-01-08", "salary", Debit, "2000", Recorded),
       false},
      {"same salary", one_entry(bank, "2024-01-08", "Salary", Debit, "2000", Recorded), true},
  };
  std::vector<ledger::Transaction> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  // All rows go into one call, because a recorded entry counts as taken only among the rows judged
  // together.
  const auto flags = likely_duplicates(books, bank, rows);
  // Fatal, since the loop below uses the positions of the flags to index the cases.
  ASSERT_EQ(flags.size(), std::size(cases));
  for (std::size_t i = 0; i < flags.size(); ++i)
    EXPECT_EQ(flags[i], cases[i].duplicate) << cases[i].name;
}

class StatementImportTest : public TempHome {
 protected:
  // The order is fixed: the base class points HOME and the XDG folders at the temporary directory,
  // new_books then starts the application there and opens a file, and only then can an account be
  // added.
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset", "100");
  }

  // The file name is always the same, so a second call puts a different statement at the path an
  // earlier preview was made from.
  std::string write_statement(const std::string& text) {
    const auto path = (home() / "statement.csv").string();
    test_support::write_file(path, text);
    return path;
  }

  // The path goes into the JSON as it is, so it must not contain quotes or backslashes. Whatever
  // is passed as extra has to begin with its own comma, as choice() does.
  std::string args(const std::string& path, const std::string& extra = "") {
    return R"({"path":")" + path + R"(","account":)" + ledger::to_json(bank_) + extra + "}";
  }

  std::string preview(const std::string& path) { return ok("preview_csv", args(path)); }

  static std::string fingerprint_of(const std::string& preview) {
    // 15 is the length of the searched text, opening quote of the value included, so the position
    // lands on the first character of the fingerprint. The key must be present, as the result of
    // find is not checked.
    const auto at = preview.find(R"("fingerprint":")") + 15;
    return preview.substr(at, preview.find('"', at) - at);
  }

  // The rows are raw JSON rather than numbers, which lets tests send malformed choices such as
  // [-1] or ["0"].
  std::string choice(const std::string& fingerprint, const std::string& rows) {
    return R"(,"choice":{"fingerprint":")" + fingerprint + R"(","rows":)" + rows + "}";
  }

  ledger::Account bank_;
};

// The amounts cover both signs: -4.50 becomes a Credit of 4.50, and $1,120.00 a Debit of 1120.00,
// quoted because it contains the separator. All three dates are valid with day or month first, so
// the import date format alone decides how they are read.
constexpr const char* kStatement =
    "Date,Description,Amount\n05/01/2024,Coffee,-4.50\n06/01/2024,Refund,\"$1,120.00\"\n"
    "07/01/2024,Tea,-3\n";

TEST_F(StatementImportTest, PreviewShowsRowsAndImportTakesTheChosenOnes) {
  const auto path = write_statement(kStatement);
  // Taken before the preview, so that a write by the preview itself would show.
  const std::string before = test_support::read_file(repo().config.last_file.path);
  const std::string first = preview(path);
  // Compares everything from the rows to the end of the answer, so an extra row or field would
  // fail too.
  EXPECT_EQ(first.substr(first.find(R"("rows")")),
            R"("rows":[{"date":"2024-01-05","description":"Coffee","entry_type":"Credit",)"
            R"("amount":"4.50","duplicate":false},{"date":"2024-01-06","description":"Refund",)"
            R"("entry_type":"Debit","amount":"1120.00","duplicate":false},{"date":"2024-01-07",)"
            R"("description":"Tea","entry_type":"Credit","amount":"3","duplicate":false}]})");
  // Previewing changes nothing.
  EXPECT_EQ(test_support::read_file(repo().config.last_file.path), before);

  // Row numbers count from 0 in preview order and need not be sorted: 2 is Tea and 0 is Coffee,
  // which leaves out Refund.
  EXPECT_EQ(ok("import_csv", args(path, choice(fingerprint_of(first), "[2,0]"))),
            R"({"imported":2})");
  const auto register_after =
      ok("transactions", R"({"accountId":")" + bank_.id.to_string() + R"("})");
  EXPECT_NE(register_after.find("Coffee"), std::string::npos);
  EXPECT_NE(register_after.find("Tea"), std::string::npos);
  EXPECT_EQ(register_after.find("Refund"), std::string::npos);

  // The same statement again: the imported rows now look imported, the other does not.
  const std::string second = preview(path);
  EXPECT_NE(second.find(
                R"("description":"Coffee","entry_type":"Credit","amount":"4.50","duplicate":true)"),
            std::string::npos);
  EXPECT_NE(
      second.find(
          R"("description":"Refund","entry_type":"Debit","amount":"1120.00","duplicate":false)"),
      std::string::npos);
  EXPECT_NE(
      second.find(R"("description":"Tea","entry_type":"Credit","amount":"3","duplicate":true)"),
      std::string::npos);
  // The same statement read the same way; only which rows look imported differs, and with it
  // the fingerprint, so the first preview's choice no longer fits.
  EXPECT_EQ(fingerprint_of(second).substr(0, 48), fingerprint_of(first).substr(0, 48));
  // The first 48 characters were just found equal, so the difference lies in what follows them.
  EXPECT_NE(fingerprint_of(second), fingerprint_of(first));
}

// A choice fits only the preview it was made on: the same statement, read for the same account
// with the same date format, against books where the same rows look imported.
TEST_F(StatementImportTest, AChoiceIsRefusedWhenWhatThePreviewShowedHasChanged) {
  const auto path = write_statement(kStatement);
  // Asks the application again on each call, so the answers before and after the refused imports
  // can be compared.
  const auto register_rows = [&] {
    return ok("transactions", R"({"accountId":")" + bank_.id.to_string() + R"("})");
  };
  // The choice is made before the new account is added, so its fingerprint dates from the older
  // state of the books.
  const std::string all = choice(fingerprint_of(preview(path)), "[0,1,2]");
  // Books changed elsewhere between the preview and the import do not matter.
  add_account("Savings", "Asset");
  EXPECT_EQ(ok("import_csv", args(path, all)), R"({"imported":3})");
  // Register and file are kept after the one import that succeeds; every later attempt in this
  // test must leave both like this.
  const std::string imported = register_rows();
  const std::string file = test_support::read_file(repo().config.last_file.path);

  // Sent twice (a double click, a retried request): the rows are in the books now.
  EXPECT_EQ(fails("import_csv", args(path, all)),
            "The books have changed since the statement was previewed (rows may be imported "
            "already); preview it again.");

  // Previewed for one account, imported into another.
  const ledger::Account savings = account("Savings");
  // A new preview is needed, as the earlier fingerprint no longer fits the books. With this one,
  // the account is the only thing that differs in the next import.
  const std::string for_bank = choice(fingerprint_of(preview(path)), "[1]");
  // The arguments are put together by hand because args() always names the bank account.
  EXPECT_EQ(fails("import_csv", R"({"path":")" + path + R"(","account":)" +
                                    ledger::to_json(savings) + for_bank + "}"),
            "The statement was previewed for another account or import date format; preview it "
            "again.");

  // The import date format changed between preview and import: 05/01 would be May the first.
  ok("update_config",
     R"({"configSettings":{"display_date_format":"US","import_date_format":"%m/%d/%Y"}})");
  // The same choice goes to the right account this time, which leaves the date format as the only
  // change.
  EXPECT_EQ(fails("import_csv", args(path, for_bank)),
            "The statement was previewed for another account or import date format; preview it "
            "again.");

  EXPECT_EQ(register_rows(), imported);
  EXPECT_EQ(test_support::read_file(repo().config.last_file.path), file);
  // The savings account must be empty as well, or the refused import would have reached it.
  EXPECT_EQ(ok("transactions", R"({"accountId":")" + savings.id.to_string() + R"("})"), "[]");
}

TEST_F(StatementImportTest, RefusedChoicesChangeNothing) {
  const auto path = write_statement(kStatement);
  const std::string fingerprint = fingerprint_of(preview(path));
  // Read once before all the attempts and compared once after them, so a write by any of them
  // would show.
  const std::string file_before = test_support::read_file(repo().config.last_file.path);
  struct Case {
    std::string choice;
    std::string answer;
  };
  // The statement has rows 0 to 2, so 3 is the first number past the end. The other cases repeat a
  // row, send a foreign fingerprint, give rows of the wrong type, or leave the fingerprint out.
  const Case cases[] = {
      {choice(fingerprint, "[3]"), "Row 3 is not in the statement"},
      {choice(fingerprint, "[1,1]"), "Row 1 is chosen twice"},
      {choice(std::string(32, '0'), "[0]"),
       "The statement has changed since it was previewed; preview it again."},
      {choice(fingerprint, "[-1]"),
       "invalid args `choice` for command `import_csv`: invalid type: integer `-1`, expected a row "
       "number"},
      {choice(fingerprint, "[\"0\"]"),
       "invalid args `choice` for command `import_csv`: invalid type: string \"0\", expected a row "
       "number"},
      {R"(,"choice":{"rows":[0]})",
       "invalid args `choice` for command `import_csv`: missing field `fingerprint`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    EXPECT_EQ(fails("import_csv", args(path, c.choice)), c.answer);
  }
  // A statement changed after its preview is refused, even with the same number of rows.
  write_statement(std::string(kStatement).replace(std::string(kStatement).find("Tea"), 3, "Gin"));
  // "Gin" is as long as "Tea", so neither the file size nor the row count gives the change away.
  // The chosen row 0 is still the same Coffee row, yet the choice is refused because the
  // fingerprint stands for the whole statement.
  EXPECT_EQ(fails("import_csv", args(path, choice(fingerprint, "[0]"))),
            "The statement has changed since it was previewed; preview it again.");
  EXPECT_EQ(test_support::read_file(repo().config.last_file.path), file_before);
  EXPECT_EQ(ok("transactions", R"({"accountId":")" + bank_.id.to_string() + R"("})"), "[]");
}

TEST_F(StatementImportTest, ARefusedStatementNamesItsLine) {
  struct Case {
    const char* statement;
    const char* answer;
  };
  const Case cases[] = {
      {"Date,Description,Amount\n05/01/2024,Coffee\n",
       "Line 2 of the statement has 2 fields, expected 3"},
      {"Date,Description,Amount\n05/01/2024,Coffee,1\n\"06/01/2024\",Tea,x\n",
       "Line 3 of the statement: Unable to parse amount: x"},
      {"Date,Description,Amount\n5 Jan,Coffee,1\n",
       "Line 2 of the statement: Unable to parse date: "},
      {"Posted,Memo\n", "Header row not detected."},
  };
  for (const Case& c : cases) {
    const auto answer = fails("preview_csv", args(write_statement(c.statement)));
    // Only the start is compared, as the date message goes on after the text given in the table.
    EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
  }
  // load_csv keeps its message without the line.
  EXPECT_EQ(fails("load_csv", args(write_statement(cases[1].statement))),
            "Unable to parse amount: x");
}

}  // namespace
}  // namespace quorvale::testing
