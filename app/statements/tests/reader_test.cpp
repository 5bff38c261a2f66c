// CSV statement import: header recognition, row reading, amounts and sides, and the import
// through `load_csv` into the open books.
#include "statements/reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// The whole heading must match a known name, with ASCII case ignored: "AmOuNt" is an Amount
// column, while " Date" and "Date " stay Unknown because blanks are not trimmed. The literal with
// the byte-order mark is written in two parts since a hex escape takes in every hex digit after
// it, and the "Da" of "Date" would be read as part of \xBF.
TEST(ReaderTest, HeadingKinds) {
  const struct {
    const char* heading;
    ColumnKind kind;
  } cases[] = {
      {"Date", ColumnKind::Date},
      {"DESCRIPTION", ColumnKind::Description},
      {"debit", ColumnKind::Debit},
      {"Credit", ColumnKind::Credit},
      {"AmOuNt", ColumnKind::Amount},
      {"Balance", ColumnKind::Balance},
      {" Date", ColumnKind::Unknown},
      {"Date ", ColumnKind::Unknown},
      {"\xEF\xBB\xBF"
       "Date",
       ColumnKind::Unknown},                        // a byte-order mark inside a heading
      {"Dat\xC3\xA9", ColumnKind::Unknown},         // Daté
      {"Descr\xC4\xB0ption", ColumnKind::Unknown},  // İ lower-cases to i and a combining dot
      {"", ColumnKind::Unknown},
      {"Descriptions", ColumnKind::Unknown},
  };
  // The heading is streamed into the message because the cases share this one check, and a failure
  // would not otherwise say which one broke.
  for (const auto& c : cases) EXPECT_EQ(classify_heading(c.heading), c.kind) << c.heading;
}

// The dollar sign and thousands comma are dropped, and brackets mean a negative: "(12.00)" gives
// -12.00. An empty text and a lone "$" count as 0, so a blank cell is no error. Leading blanks, an
// exponent, a stray bracket and currency words are refused.
TEST(ReaderTest, MoneyTexts) {
  const struct {
    const char* text;
    const char* amount;  // nullptr: refused
  } cases[] = {
      {"$1,234.56", "1234.56"}, {"(12.00)", "-12.00"}, {"", "0"},         {"$", "0"},
      {"-4.50", "-4.50"},       {"120", "120"},        {"12)", nullptr},  {"12,50 EUR", nullptr},
      {"1e3", nullptr},         {" 5", nullptr},       {"CR 5", nullptr}, {"1.2.3", nullptr},
  };
  for (const auto& c : cases) {
    const auto amount = parse_money_str(c.text);
    if (c.amount == nullptr) {
      // The check has to stop the test here, as the next line reads the error and there is none
      // when an amount was parsed.
      ASSERT_FALSE(amount.has_value()) << c.text;
      // The error quotes the text as it was given, before any clean-up, so the user can find it in
      // the statement.
      EXPECT_EQ(amount.error(), std::string("Unable to parse amount: ") + c.text);
    } else {
      ASSERT_TRUE(amount.has_value()) << c.text << ": " << amount.error();
      // Amounts are compared as text, so the number of decimals counts too: "120" must not come
      // back as "120.00".
      EXPECT_EQ(amount->to_string(), c.amount) << c.text;
    }
  }
}

// Fields are found by position: the index of the first column of the wanted kind picks the field
// in the row. With Amount at 0 and 2, the row "1", date, "2" gives "1".
TEST(ReaderTest, GetValueTakesTheLeftmostColumn) {
  const std::vector<ColumnKind> kinds{ColumnKind::Amount, ColumnKind::Date, ColumnKind::Amount};
  const std::vector<std::string_view> row{"1", "2024-01-01", "2"};
  EXPECT_EQ(*get_value(row, kinds, ColumnKind::Amount), "1");
  // Date sits at index 1 but this row has one field, so the lookup must fail instead of reading
  // past the end. It gives the same error as a kind that no column has.
  const std::vector<std::string_view> short_row{"1"};
  EXPECT_EQ(get_value(short_row, kinds, ColumnKind::Date).error(),
            "Unable to find value for column.");
  EXPECT_EQ(get_value(row, kinds, ColumnKind::Credit).error(), "Unable to find value for column.");
}

// What one data row should become. The amount is written without a sign because the side carries
// the direction.
struct Imported {
  std::string date;
  std::string description;
  ledger::Side side;
  std::string amount;
};

// One statement with its expected outcome. Either `failure` or `imported` is checked, not both: a
// case with a failure text is done once the refusal has been verified.
struct ImportCase {
  std::string name;
  std::string csv;
  std::string account = "Bank";  // Bank is an asset, Card a liability
  // Compared as the start of the error, so a case can leave out the detail that follows, as
  // "Unable to parse date: " does.
  std::string failure;           // empty: the import succeeds
  std::vector<Imported> imported = {};
};

// Gives each test fresh books with one asset and one liability, as the same signed amount lands on
// opposite sides in the two.
class ImportTest : public TempHome {
 protected:
  // An override replaces the base version, so TempHome's own set-up has to be called by hand, and
  // before anything that uses the home folder.
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    add_account("Bank", "Asset");
    add_account("Card", "Liability");
  }

  // Runs the real command on a file, so reading, parsing and booking are tested together. The
  // account is passed as a whole object in JSON, which lets a test hand over one the books do not
  // hold.
  CommandResult import(const std::string& csv, const ledger::Account& into) {
    // Every call uses this same file name, so a test that needs the statement's path can rebuild
    // it.
    const fs::path file = home() / "statement.csv";
    write_file(file, csv);
    // The path is put between the quotes as it is, so it must hold nothing that JSON would need
    // escaped.
    return call("load_csv",
                R"({"path":")" + file.string() + R"(","account":)" + ledger::to_json(into) + "}");
  }
};

using ledger::Side;

TEST_F(ImportTest, Statements) {
  const std::string header = "Date,Description,Amount\n";
  const std::vector<ImportCase> cases = {
      {"negative amount into an asset",
       header + "05/01/2024,Coffee,-4.50\n",
       "Bank",
       "",
       {{"2024-01-05", "Coffee", Side::Credit, "4.50"}}},
      {"positive amount into an asset",
       header + "05/01/2024,Pay,120.00\n",
       "Bank",
       "",
       {{"2024-01-05", "Pay", Side::Debit, "120.00"}}},
      {"positive amount into a liability",
       header + "05/01/2024,Pay,120.00\n",
       "Card",
       "",
       {{"2024-01-05", "Pay", Side::Credit, "120.00"}}},
      {"debit and credit columns, balance ignored",
       "Date,Description,Debit,Credit,Balance\n05/01/2024,Rent,1000.00,,3500.00\n"
       "06/01/2024,Both,10.00,5.00,x\n07/01/2024,Neither,,,\n08/01/2024,Refund,,7.5,\n",
       "Bank",
       "",
       {{"2024-01-05", "Rent", Side::Debit, "1000.00"},
        {"2024-01-06", "Both", Side::Debit, "10.00"},
        {"2024-01-07", "Neither", Side::Credit, "0"},
        {"2024-01-08", "Refund", Side::Credit, "7.5"}}},
      {"upper-case headings, other columns anywhere, money clean-up",
       "REF,AMOUNT,DATE,DESCRIPTION\n1,\"$1,234.56\",05/01/2024,Salary\n2,(12.00),06/01/"
       "2024,Fee\n3,,07/01/2024,Nil\n",
       "Bank",
       "",
       {{"2024-01-05", "Salary", Side::Debit, "1234.56"},
        {"2024-01-06", "Fee", Side::Credit, "12.00"},
        {"2024-01-07", "Nil", Side::Debit, "0"}}},
      {"quoted fields with commas, doubled quotes and line breaks; CRLF and CR line ends",
       "Date,Description,Amount\r\n05/01/2024,\"Shop, \"\"Main\"\" "
       "St\",-1\r06/01/2024,\"two\nlines\",2\r\n",
       "Bank",
       "",
       {{"2024-01-05", "Shop, \"Main\" St", Side::Credit, "1"},
        {"2024-01-06", "two\nlines", Side::Debit, "2"}}},
      {"fields are not trimmed",
       header + "05/01/2024,  Coffee  ,-4.50\n",
       "Bank",
       "",
       {{"2024-01-05", "  Coffee  ", Side::Credit, "4.50"}}},
      {"a byte-order mark before the header",
       "\xEF\xBB\xBF" + header + "05/01/2024,Coffee,-4.50\n",
       "Bank",
       "",
       {{"2024-01-05", "Coffee", Side::Credit, "4.50"}}},
      // A row that cannot be read fails the whole import, naming its line; nothing is added.
      {"rows with a wrong field count or bad UTF-8 fail the import at the first of them",
       header + "05/01/2024,One,1\n06/01/2024,Two,2,extra\n07/01/2024,Thr\xff"
                "ee,3\n08/01/2024,Four\n09/01/2024,Five,5",
       "Bank", "Line 3 of the statement has 4 fields, expected 3"},
      {"a stray comma", header + "05/01/2024,One,1\n06/01/2024,Two,1,000.00\n", "Bank",
       "Line 3 of the statement has 4 fields, expected 3"},
      {"a missing field on the last line", header + "05/01/2024,One,1\n08/01/2024,Four", "Bank",
       "Line 3 of the statement has 2 fields, expected 3"},
      {"a row not in UTF-8",
       header + "05/01/2024,One,1\n06/01/2024,Two,2\n\n07/01/2024,Thr\xff"
                "ee,3\n",
       "Bank", "Line 5 of the statement is not valid UTF-8 text"},
      {"a row not in UTF-8 inside a quoted field", header + "05/01/2024,\"Caf\xe9, Main St\",1\n",
       "Bank", "Line 2 of the statement is not valid UTF-8 text"},
      {"bad UTF-8 comes before a wrong field count in the same row",
       header + "05/01/2024,One,\xff,4\n", "Bank",
       "Line 2 of the statement is not valid UTF-8 text"},
      {"lines are counted past quoted line breaks and CR line ends",
       header + "05/01/2024,\"two\nlines\",1\r06/01/2024,x\r\n", "Bank",
       "Line 4 of the statement has 2 fields, expected 3"},
      {"a quoted field that is never closed",
       header +
           "05/01/2024,One,1\n06/01/2024,Two,2\n\n\n\n07/01/2024,\"Three,3\n08/01/2024,Four,4\n",
       "Bank", "The statement has a quoted field that is not closed, starting on line 7"},
      {"an unclosed quote that starts on a later line of its row",
       header + "05/01/2024,\"two\nlines\",\"1\n", "Bank",
       "The statement has a quoted field that is not closed, starting on line 3"},
      {"an unclosed quote in the header", "Date,\"Description,Amount\n05/01/2024,One,1\n", "Bank",
       "The statement has a quoted field that is not closed, starting on line 1"},
      {"blank lines are passed over",
       header + "\n05/01/2024,One,1\n\n\n06/01/2024,Two,2\n",
       "Bank",
       "",
       {{"2024-01-05", "One", Side::Debit, "1"}, {"2024-01-06", "Two", Side::Debit, "2"}}},
      {"no data rows", header, "Bank", "", {}},
      {"a blank before the first heading", " Date,Description,Amount\n05/01/2024,x,1\n", "Bank",
       "Header row should include Date, Description, [Debit, Credit | Amount]."},
      {"no known heading", "Posted,Memo,Value\n05/01/2024,x,1\n", "Bank",
       "Header row not detected. First row should include headings like Date, Description, "
       "[Debit, Credit | Amount]."},
      {"empty file", "", "Bank",
       "Header row not detected. First row should include headings like Date, Description, "
       "[Debit, Credit | Amount]."},
      {"debit without credit", "Date,Description,Debit\n05/01/2024,x,1\n", "Bank",
       "Header row should include Date, Description, [Debit, Credit | Amount]."},
      {"header not UTF-8", "Date,Descr\xff,Amount\n05/01/2024,x,1\n", "Bank",
       "Unable to read csv file. "},
      {"date in another form", header + "05/01/2024,ok,1\n2024-01-05,x,1\n", "Bank",
       "Unable to parse date: "},
      {"amount not a number", header + "05/01/2024,ok,1\n06/01/2024,x,12.50 EUR\n", "Bank",
       "Unable to parse amount: 12.50 EUR"},
  };

  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ledger::Account into = account(c.account);
    // The cases share one set of books and earlier imports stay in them, so each case is measured
    // from the count it started with.
    const std::size_t before = repo().books.transactions.size();
    const CommandResult result = import(c.csv, into);
    if (!c.failure.empty()) {
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().message.starts_with(c.failure)) << result.error();
      // Several failing cases have a good row before the bad one, so an unchanged count shows that
      // rows are not booked one by one as they are read.
      EXPECT_EQ(repo().books.transactions.size(), before);
      EXPECT_EQ(console_lines().size(), 1u) << console();  // only the start line
      // A refused import has no value and no new transactions, so the checks below do not apply.
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error();
    // The command has nothing to return on success, which is the JSON null.
    EXPECT_EQ(*result, "null");
    const auto& all = repo().books.transactions;
    // Must stop on a mismatch, because the loop below indexes the transactions by the number
    // expected.
    ASSERT_EQ(all.size(), before + c.imported.size());
    for (std::size_t i = 0; i < c.imported.size(); ++i) {
      // New transactions go at the end in the order of the rows, so row i is found i places after
      // the old ones.
      const ledger::Transaction& t = all[before + i];
      const Imported& want = c.imported[i];
      EXPECT_EQ(t.status, ledger::TransactionStatus::Recorded);
      EXPECT_FALSE(t.schedule_id.has_value());
      // Just the statement's own side is booked. The other account is not known from the file, so
      // the transaction has a single entry.
      ASSERT_EQ(t.entries.size(), 1u);
      const ledger::Entry& e = t.entries[0];
      EXPECT_EQ(e.transaction_id, t.id);
      EXPECT_NE(e.id, t.id);
      for (const ledger::Uuid& id : {t.id, e.id}) {  // random version 4 identifiers
        const std::string text = id.to_string();
        // In the 8-4-4-4-12 text form, index 14 is the first digit of the third group, which holds
        // the version. Index 19 opens the fourth group, where the variant bits leave only 8, 9, a
        // or b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
      }
      EXPECT_EQ(e.account_id, into.id);
      EXPECT_EQ(e.date.to_string(), want.date);
      EXPECT_EQ(e.description, want.description);
      EXPECT_EQ(e.entry_type, want.side) << want.description;
      // The decimals stay as the statement wrote them, so 7.5 is not padded to 7.50.
      EXPECT_EQ(e.amount.to_string(), want.amount);
      // Stays unset even where the statement has a Balance column, as that column is ignored.
      EXPECT_FALSE(e.balance.has_value());
    }
    EXPECT_EQ(console_lines().size(), 1u) << console();  // only the start line
  }
}

// The date 01/02/2024 is valid both day first and month first, so the stored date shows which
// pattern was used.
TEST_F(ImportTest, StartLineSaveAndTheConfiguredDatePattern) {
  const ledger::Account bank = account("Bank");
  ASSERT_TRUE(import("Date,Description,Amount\n01/02/2024,x,1\n", bank).has_value());
  const fs::path statement = home() / "statement.csv";
  EXPECT_EQ(console_lines().front(),
            "load_csv: \"" + statement.string() + "\", for account:" + bank.id.to_string());
  // Read back from disk, not from memory, to show that the import itself saves the books; no save
  // command is called.
  const auto saved = ledger::from_json<ledger::Books>(read_file(data_dir() / "household.json"));
  ASSERT_EQ(saved->transactions.size(), 1u);
  EXPECT_EQ(saved->transactions[0].entries[0].date.to_string(), "2024-02-01");

  // The new pattern has to apply to the very next import, without the books being opened again.
  ok("update_config",
     R"({"configSettings":{"display_date_format":"US","import_date_format":"%m/%d/%Y"}})");
  ASSERT_TRUE(import("Date,Description,Amount\n01/02/2024,x,1\n", bank).has_value());
  // Month first now, so the same text gives 2 January where it gave 1 February above.
  EXPECT_EQ(repo().books.transactions.back().entries[0].date.to_string(), "2024-01-02");

  // Importing the same statement twice records it twice.
  ASSERT_TRUE(import("Date,Description,Amount\n01/02/2024,x,1\n", bank).has_value());
  // One read day first, then two identical ones read month first; no duplicate is dropped.
  EXPECT_EQ(repo().books.transactions.size(), 3u);
}

// Imported transactions have one entry each, so books that require double entry must turn the
// whole statement away and leave both memory and disk as they were.
TEST_F(ImportTest, RefusedByTheBooks) {
  ok("update_settings", R"({"settings":{"require_double_entry":true}})");
  // Taken after the setting is changed, since that changes the file too; the comparison below then
  // sees only what the import did.
  const std::string saved = read_file(data_dir() / "household.json");
  const CommandResult result =
      import("Date,Description,Amount\n05/01/2024,x,1\n06/01/2024,y,2\n", account("Bank"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            "A transaction needs at least two entries (double entry required is on).");
  EXPECT_EQ(console_lines().size(), 1u);  // not printed
  EXPECT_TRUE(repo().books.transactions.empty());
  EXPECT_EQ(read_file(data_dir() / "household.json"), saved);

  // A complete account that was never added to the books. Double entry is still required, so
  // getting the account error here shows that the account is looked up before the entries are
  // counted.
  ledger::Account stranger{ledger::Uuid::new_v4(), "Elsewhere", ledger::AccountType::Asset, {}, {}};
  const CommandResult unknown = import("Date,Description,Amount\n05/01/2024,x,1\n", stranger);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "Account not found for id: " + stranger.id.to_string());
}

// Calls the command directly because the `import` helper would create the file first.
TEST_F(ImportTest, MissingFile) {
  const CommandResult result =
      call("load_csv", R"({"path":")" + (home() / "none.csv").string() + R"(","account":)" +
                           ledger::to_json(account("Bank")) + "}");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Unable to read csv file. No such file or directory (os error 2)");
}

// A FIFO with no writer, a device (one that never ends included), a folder: refused at once,
// without waiting for input or reading without end.
TEST_F(ImportTest, AStatementThatIsNotARegularFileIsRefused) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // the kind of file must be checked before such an open.
  ASSERT_EQ(::mkfifo((home() / "statement.pipe").c_str(), 0600), 0);
  fs::create_directory(home() / "statements");
  // Reached through a link with an ordinary .csv name, so neither the name nor the ending can be
  // what decides.
  fs::create_symlink("/dev/zero", home() / "zeros.csv");
  const fs::path cases[] = {home() / "statement.pipe", home() / "statements", home() / "zeros.csv",
                            "/dev/null"};
  const std::string bank = ledger::to_json(account("Bank"));
  for (const fs::path& path : cases) {
    SCOPED_TRACE(path);
    const CommandResult result =
        call("load_csv", R"({"path":")" + path.string() + R"(","account":)" + bank + "}");
    ASSERT_FALSE(result.has_value());
    // The message names the path the user gave: for the link that is zeros.csv, not /dev/zero.
    EXPECT_EQ(result.error(),
              "Unable to read csv file. " + path.string() + " is not a regular file");
    EXPECT_TRUE(repo().books.transactions.empty());
  }
}

}  // namespace
}  // namespace quorvale::testing
