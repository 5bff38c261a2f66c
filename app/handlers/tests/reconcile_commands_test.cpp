// Reconciling through the commands: a statement imported arrives cleared and offers its
// closing balance, a reconciliation finishes only at a zero difference and is undone whole, and
// books never reconciled keep their exact bytes through opening and saving.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <string>
#include <vector>

#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

namespace dom = simdjson::dom;

// Copies the characters out, because the view points into memory of the parser that the next parse
// reuses. An element that is not a string makes the conversion throw, which ends the test as a
// failure.
std::string text(dom::element e) { return std::string(std::string_view(e)); }

class ReconcileCommandsTest : public TempHome {
 protected:
  // The bank opens at 500.00 because the statement below starts from it: 500.00 - 5.50 = 494.50,
  // then 494.50 - 60.00 = 434.50. Changing one means changing the other. The ids are kept as text
  // since the tests splice them into JSON.
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset", "500.00").id.to_string();
    food_ = add_account("Food", "Expense").id.to_string();
  }

  // The path is read from the configuration on each call, so this follows whichever books are
  // open.
  std::string books_file() { return read_file(repo().config.last_file.path); }

  // Imports every row of a small statement into the bank; its closing balance is 434.50.
  void import_march() {
    // Import takes two commands: the preview answers with a fingerprint of the statement, and the
    // import sends it back together with an account for each row. Rows are numbered from 0 without
    // the heading line, and both go to Food.
    const fs::path path = data_dir() / "march.csv";
    write_file(path,
               "Date,Description,Amount,Balance\n"
               "2026-03-02,Corner bakery,-5.50,494.50\n"
               "2026-03-09,Green grocer,-60.00,434.50\n");
    // Left without its closing brace so that the preview can close it and the import can add its
    // choice.
    const std::string where = R"({"path":")" + path.string() + R"(","account_id":")" + bank_ + '"';
    const std::string preview = ok("preview_statement", where + "}");
    dom::element root;
    // The failure is recorded and this helper returns at once, but the calling test carries on;
    // gtest allows ASSERT here because the helper returns void.
    ASSERT_EQ(parser_.parse(preview).get(root), simdjson::SUCCESS) << preview;
    ok("import_statement", where + R"(,"choice":{"fingerprint":")" + text(root["fingerprint"]) +
                               R"(","rows":[{"row":0,"account_id":")" + food_ +
                               R"("},{"row":1,"account_id":")" + food_ + R"("}]}})");
  }

  // Returns copies in book order. They keep the marks they had when taken, so a test must call
  // this again to see what a command changed.
  std::vector<ledger::Entry> bank_entries() {
    std::vector<ledger::Entry> found;
    for (const auto& t : repo().books.transactions) {
      for (const auto& e : t.entries) {
        if (e.account_id.to_string() == bank_) found.push_back(e);
      }
    }
    return found;
  }

  // Builds the arguments shared by the preview and the real command. The entries serve for their
  // ids alone, so copies with outdated marks will do, and an empty list gives "ticked":[].
  std::string reconciliation(const std::string& date, const std::string& closing,
                             const std::vector<ledger::Entry>& ticked) const {
    std::string ids;
    for (const auto& e : ticked) ids += (ids.empty() ? "\"" : ",\"") + e.id.to_string() + '"';
    return R"({"reconciliation":{"account_id":")" + bank_ + R"(","statement_date":")" + date +
           R"(","closing_balance":")" + closing + R"(","ticked":[)" + ids + "]}}";
  }

  std::string bank_, food_;
  // A parsed document lives in its parser, and parsing again invalidates elements from the
  // previous answer. Keeping the parser as a member lets a test use its elements after the parse.
  dom::parser parser_;
};

TEST_F(ReconcileCommandsTest, AnImportedMonthReconcilesToZeroAndIsUndoneWhole) {
  import_march();
  // A copy of the account as the import left it. Its statement balance and date come from the last
  // row of the file, 434.50 on 9 March.
  const auto bank = repo().books.accounts.at(*ledger::Uuid::parse(bank_));
  EXPECT_EQ(bank.statement_balance, ledger::Decimal::parse("434.50").value());
  EXPECT_EQ(bank.statement_date, ledger::Date::parse_iso("2026-03-09").value());
  const auto entries = bank_entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& t : repo().books.transactions) {
    for (const auto& e : t.entries) {
      SCOPED_TRACE(e.description);
      // Only the bank's side is what the bank confirmed.
      EXPECT_EQ(e.mark, e.account_id.to_string() == bank_ ? ledger::EntryMark::Cleared
                                                          : ledger::EntryMark::Uncleared);
    }
  }

  // The bytes just after the import: both the refused reconciliation and the later undo must lead
  // back to exactly these.
  const std::string before = books_file();
  dom::element preview;
  // Two digits of the closing balance are swapped. The difference is the closing balance less the
  // cleared one: 434.05 - 434.50 = -0.45.
  const std::string wrong =
      ok("reconcile_preview", reconciliation("2026-03-31", "434.05", entries));
  ASSERT_EQ(parser_.parse(wrong).get(preview), simdjson::SUCCESS);
  EXPECT_EQ(text(preview["cleared_balance"]), "434.50");
  EXPECT_EQ(text(preview["difference"]), "-0.45");
  EXPECT_EQ(dom::array(preview["candidates"]).size(), 2u);
  // The same arguments that the preview answers are refused here: previewing is allowed at any
  // difference, finishing is not.
  EXPECT_EQ(fails("reconcile", reconciliation("2026-03-31", "434.05", entries)),
            "The difference is -0.45; a reconciliation finishes at a difference of zero");
  EXPECT_EQ(books_file(), before);

  const std::string done = ok("reconcile", reconciliation("2026-03-31", "434.50", entries));
  EXPECT_NE(done.find(R"("difference":"0.00")"), std::string::npos) << done;
  // The entries are fetched again, because the copies taken earlier still say Cleared.
  for (const auto& e : bank_entries()) EXPECT_EQ(e.mark, ledger::EntryMark::Reconciled);
  const std::string reconciled = books_file();
  // The account records the statement date that was sent, 31 March, and not the date of its last
  // entry, 9 March.
  EXPECT_NE(reconciled.find(R"("reconciled_date":"2026-03-31","reconciled_balance":"434.50")"),
            std::string::npos);
  // The register shows the marks and the cleared balance beside each row.
  const std::string rows =
      ok("register_rows", R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":5}})");
  // Cleared balances run from the oldest row down, each including its own row: 500 - 5.50 =
  // 494.50, then 434.50.
  EXPECT_NE(rows.find(R"("cleared_balances":["494.50","434.50"])"), std::string::npos) << rows;
  EXPECT_NE(rows.find(R"("mark":"Reconciled","reconciled_on":"2026-03-31")"), std::string::npos);

  EXPECT_NE(ok("undo").find(R"({"done":"Account reconciled")"), std::string::npos);
  // One undo takes back both entries' marks and the account's reconciled date and balance; had any
  // of them been a separate step, the bytes would differ.
  EXPECT_EQ(books_file(), before);
  ok("redo");
  EXPECT_EQ(books_file(), reconciled);
}

TEST_F(ReconcileCommandsTest, MarksTogglePerEntryAndEditsOfAccountsKeepTheReconciliation) {
  import_march();
  const auto entries = bank_entries();
  const std::string first = entries[0].id.to_string();
  // The order matters. The import leaves the entry cleared, so it is first uncleared and then
  // cleared again, and both accepted cases really change the file. The refused cases come after
  // and must leave it alone.
  const struct {
    const char* what;
    std::string args;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"uncleared", R"({"entryId":")" + first + R"(","mark":"Uncleared"})", ""},
      {"cleared", R"({"entryId":")" + first + R"(","mark":"Cleared"})", ""},
      {"reconciled by hand", R"({"entryId":")" + first + R"(","mark":"Reconciled"})",
       "Only a reconciliation marks an entry reconciled"},
      {"an unknown mark", R"({"entryId":")" + first + R"(","mark":"Pending"})",
       "invalid args `mark` for command `set_entry_mark`: unknown variant `Pending`, expected one "
       "of `Uncleared`, `Cleared`, `Reconciled`"},
      {"an unknown entry", R"({"entryId":"00000000-0000-0000-0000-0000000000aa","mark":"Cleared"})",
       "Entry 00000000-0000-0000-0000-0000000000aa not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = books_file();
    if (c.refusal.empty()) {
      ok("set_entry_mark", c.args);
      EXPECT_NE(books_file(), before);
      // Comparing find with 0 asks that the answer begins with this text, so the mark change is
      // the next thing to be undone.
      EXPECT_EQ(ok("undo_state").find(R"({"undo":"Entry mark changed")"), 0u);
    } else {
      EXPECT_EQ(fails("set_entry_mark", c.args), c.refusal);
      EXPECT_EQ(books_file(), before);
    }
  }

  // Reconciling first gives the account values that the update below could lose.
  ok("reconcile", reconciliation("2026-03-31", "434.50", entries));
  // A copy, so clearing its optional fields does not touch the books; the stored values can change
  // through the command alone.
  auto renamed = repo().books.accounts.at(*ledger::Uuid::parse(bank_));
  renamed.name = "Current account";
  renamed.reconciled_date.reset();  // as a page that never heard of them sends it
  renamed.reconciled_balance.reset();
  renamed.statement_balance.reset();
  ok("update_account", R"({"account":)" + ledger::to_json(renamed) + "}");
  // The new name is taken over, while the balances cleared in the copy keep their stored values:
  // an update without them is not a request to erase them.
  const auto kept = repo().books.accounts.at(*ledger::Uuid::parse(bank_));
  EXPECT_EQ(kept.name, "Current account");
  EXPECT_EQ(kept.reconciled_balance, ledger::Decimal::parse("434.50").value());
  EXPECT_EQ(kept.statement_balance, ledger::Decimal::parse("434.50").value());
}

TEST_F(ReconcileCommandsTest, NeverReconciledBooksKeepTheirBytesThroughOpeningAndSaving) {
  // The transaction and both its entries are sent with this same nil id, and the command accepts
  // them.
  const std::string nil = "00000000-0000-0000-0000-000000000000";
  ok("add_transaction",
     R"({"transaction":{"id":")" + nil + R"(","status":"Recorded","entries":[{"id":")" + nil +
         R"(","transaction_id":")" + nil +
         R"(","date":"2026-02-05","description":"Bakery","account_id":")" + food_ +
         R"(","entry_type":"Debit","amount":"4.20"},{"id":")" + nil + R"(","transaction_id":")" +
         nil + R"(","date":"2026-02-05","description":"Bakery","account_id":")" + bank_ +
         R"(","entry_type":"Credit","amount":"4.20"}]}})");
  // Copied before the restart, so that the same file can be named in load_file afterwards.
  const std::string path = repo().config.last_file.path;
  const std::string written = books_file();
  // The three searches run over the whole file, names and descriptions included. Test data
  // containing "mark" in lower case, such as "supermarket", would break the first one.
  EXPECT_EQ(written.find("mark"), std::string::npos);
  EXPECT_EQ(written.find("reconciled"), std::string::npos);
  EXPECT_EQ(written.find("statement_"), std::string::npos);
  // Restarting and loading makes the books come from the file and not from memory, so a field that
  // reading fills in and saving writes out would be caught.
  stop();
  start();
  ok("load_file", R"({"path":")" + path + R"("})");
  add_account("Spare", "Asset");  // a save of the books as read, with one account more
  ok("undo");                     // and a save of them as read
  EXPECT_EQ(books_file(), written);
}

}  // namespace
}  // namespace quorvale::testing
