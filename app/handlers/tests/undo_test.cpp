// Taking changes back: every change command of the table is undone and redone through the
// dispatcher, and after each step the books file is byte for byte the one saved at that point.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "books_file/undo_history.hpp"
#include "commands/dispatch.hpp"
#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

constexpr std::string_view kZeroId = "00000000-0000-0000-0000-000000000000";

class UndoTest : public TempHome {
 protected:
  // The path is looked up at each call, so this follows whichever books are open at the time.
  std::string books_file() { return read_file(repo().config.last_file.path); }

  // An empty id stands for a new transaction, while an update passes the stored id. The first
  // account is credited and the second debited with the same amount, so the transaction balances.
  std::string transaction_args(const std::string& id, const ledger::Account& from,
                               const ledger::Account& to, const char* amount) const {
    const std::string tid = id.empty() ? std::string(kZeroId) : id;
    // Entries are sent with the zero id even for an update, so the command treats them as new ones
    // and gives them fresh ids.
    const auto entry = [&](const ledger::Account& a, const char* side) {
      return R"({"id":")" + std::string(kZeroId) + R"(","transaction_id":")" + tid +
             R"(","date":"2024-01-02","description":"Lunch","account_id":")" + a.id.to_string() +
             R"(","entry_type":")" + side + R"(","amount":")" + amount + R"(","balance":null})";
    };
    return R"({"transaction":{"id":")" + tid + R"(","entries":[)" + entry(from, "Credit") + "," +
           entry(to, "Debit") + R"(],"status":"Recorded","schedule_id":null}})";
  }

  // A monthly schedule starting on the last day of January, with a single Credit line and no other
  // side. Missing dates are sent as the text "null", not as a JSON null.
  std::string schedule_args(const ledger::Account& a, const char* name) const {
    return R"({"schedule":{"id":")" + std::string(kZeroId) + R"(","name":")" + name +
           R"(","period":"Months","frequency":1,"start_date":"2024-01-31","end_date":"null",)"
           R"("last_date":"null","entries":[{"schedule_id":")" +
           std::string(kZeroId) + R"(","description":"line","account_id":")" + a.id.to_string() +
           R"(","entry_type":"Credit","amount":"5.00"}]}})";
  }

  // Cuts out what stands between "undo": (seven characters) and ,"redo". A label keeps its quotes,
  // as in "Account added", while an empty history gives a bare null.
  std::string state_undo_label() {
    auto answer = ok("undo_state");
    const auto start = answer.find(R"("undo":)");
    const auto end = answer.find(R"(,"redo")");
    return answer.substr(start + 7, end - start - 7);
  }
};

// saved[0] is the file before any change and saved[i] the file after change i, whose label is
// labels[i - 1]. The undo and redo loops depend on that offset of one.
TEST_F(UndoTest, EveryKindOfChangeUndoneAndRedoneByteForByte) {
  new_books();
  EXPECT_EQ(ok("undo_state"), R"({"undo":null,"redo":null,"changes":0})");
  write_file(home() / "statement.csv", "Date,Description,Amount\n05/01/2024,One,-1\n");

  std::vector<std::string> saved{books_file()};  // the file after each change
  std::vector<std::string> labels;
  // Runs a command, keeps the resulting file and checks at once that the new change is the one
  // undo would take back.
  const auto change = [&](std::string_view command, const std::string& args, const char* label) {
    SCOPED_TRACE(command);
    ok(command, args);
    saved.push_back(books_file());
    labels.emplace_back(label);
    EXPECT_EQ(state_undo_label(), "\"" + std::string(label) + "\"");
  };
  change("add_account",
         R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"10"}})",
         "Account added");
  change("add_account",
         R"({"account":{"name":"Rent","account_type":"Expense","starting_balance":"0"}})",
         "Account added");
  // Fetched once both accounts exist, because the later arguments need their ids and the whole
  // account objects.
  const auto bank = account("Bank");
  const auto rent = account("Rent");
  change("add_transaction", transaction_args("", bank, rent, "4.50"), "Transaction added");
  // The id is read back because the command replaced the zero id it was sent; the update and the
  // deletion below both name it.
  const std::string id = repo().books.transactions.front().id.to_string();
  change("update_transaction", transaction_args(id, bank, rent, "7.25"), "Transaction updated");
  change("add_schedule", schedule_args(bank, "Rent"), "Schedule added");
  // Starting from the stored schedule keeps its ids. The six characters replaced are Rent with its
  // two quotes; the schedule's line is described as "line", so the name is what gets hit.
  auto schedule = ledger::to_json(repo().books.scheduler.schedules.front());
  schedule.replace(schedule.find("\"Rent\""), 6, "\"Lease\"");
  change("update_schedule", R"({"schedule":)" + schedule + "}", "Schedule updated");
  change("generate", R"({"date":{"date":"2024-04-30"}})", "Scheduled transactions generated");
  change("load_csv",
         R"({"path":")" + (home() / "statement.csv").string() + R"(","account":)" +
             ledger::to_json(bank) + "}",
         "Statement imported");
  // The value has to differ from the stored one, since settings saved unchanged are not recorded
  // as a change.
  change("update_settings", R"({"settings":{"require_double_entry":true}})", "Settings updated");
  change("delete_transaction", R"({"id":")" + id + R"("})", "Transaction deleted");
  auto renamed = bank;
  renamed.name = "Cheque";
  change("update_account", R"({"account":)" + ledger::to_json(renamed) + "}", "Account updated");
  // An account without entries, added so that there is something to delete.
  change("add_account",
         R"({"account":{"name":"Spare","account_type":"Asset","starting_balance":"0"}})",
         "Account added");
  change("delete_account", R"({"account":)" + ledger::to_json(account("Spare")) + "}",
         "Account deleted");

  // Undoing change i must bring back saved[i - 1]. With 13 changes, the first undo takes back the
  // deletion and restores saved[12], where Spare still exists.
  for (std::size_t i = labels.size(); i > 0; --i) {
    SCOPED_TRACE("undo of " + labels[i - 1] + " #" + std::to_string(i));
    EXPECT_NE(ok("undo").find(R"({"done":")" + labels[i - 1] + "\""), std::string::npos);
    EXPECT_EQ(books_file(), saved[i - 1]);
  }
  // Creating the books is not itself a change to take back, so the history ends here, and the
  // refused undo must leave the file as it was.
  EXPECT_EQ(fails("undo"), "Nothing to undo in these books.");
  EXPECT_EQ(books_file(), saved.front());
  // Redo walks the same list upwards: redoing change i must give saved[i] again.
  for (std::size_t i = 1; i <= labels.size(); ++i) {
    SCOPED_TRACE("redo of " + labels[i - 1] + " #" + std::to_string(i));
    EXPECT_NE(ok("redo").find(R"({"done":")" + labels[i - 1] + "\""), std::string::npos);
    EXPECT_EQ(books_file(), saved[i]);
  }
  EXPECT_EQ(fails("redo"), "Nothing to redo in these books.");
  // What is undone stays in memory exactly as saved: a restart reads the same books.
  ok("undo");
  // Taken right after an undo, so the books in memory come from the history and not from a
  // command. They must equal what a fresh start reads from disk.
  const auto in_memory = repo().books;
  start();
  EXPECT_EQ(repo().books, in_memory);
}

TEST_F(UndoTest, ANewChangeForgetsWhatWasUndone) {
  new_books();
  add_account("Bank", "Asset");
  add_account("Cash", "Asset");
  ok("undo");
  // The number of changes stays at 2 after the undo and rises to 3 with the next addition, so it
  // counts recorded changes and not those still open to undo.
  EXPECT_EQ(ok("undo_state"), R"({"undo":"Account added","redo":"Account added","changes":2})");
  add_account("Card", "Liability");
  EXPECT_EQ(ok("undo_state"), R"({"undo":"Account added","redo":null,"changes":3})");
  EXPECT_EQ(fails("redo"), "Nothing to redo in these books.");
  // Two undos empty the books: they remove Card and Bank, and Cash had already been taken back.
  ok("undo");
  ok("undo");
  EXPECT_EQ(accounts().size(), 0u);
}

// All three openings run in one set of books that grows by a Card account per round, so each round
// compares with the file as it stood just before its own opening.
TEST_F(UndoTest, RefusedAcrossOpenedOrCreatedBooks) {
  const std::string other_books =
      "Nothing to undo in these books. The earlier changes belong to the books that were open "
      "before.";
  new_books("First");
  add_account("Bank", "Asset");
  const std::string first_path = repo().config.last_file.path;
  const std::string first_file = books_file();
  // The same books read again from disk (Open of the open file, Reload) are not other books:
  // their changes were let go when they were read.
  const std::string reloaded =
      "Nothing to undo in these books. The earlier changes were let go when the books were read "
      "again from disk.";
  const struct {
    const char* command;
    std::string args;
    const std::string& message;
  } openings[] = {
      {"new_file", R"({"name":"Second"})", other_books},
      {"load_file", R"({"path":")" + first_path + R"("})", reloaded},
      {"reload_file", "{}", reloaded},
  };
  // Numbers the accounts, so that names do not repeat from one round to the next.
  int round = 0;
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.command);
    ++round;
    add_account("Cash " + std::to_string(round), "Asset");
    ok("undo");  // leaves a redo as well as the first account's undo
    // Taken after the undo, so it holds what the first books must still contain once others have
    // been opened.
    const std::string open_file = books_file();
    ok(opening.command, opening.args);
    const std::string opened_file = books_file();
    EXPECT_EQ(fails("undo"), opening.message);
    std::string redo_message = opening.message;
    // "Nothing to undo" and "Nothing to redo" are both 15 characters long, and the rest of the
    // message is the same for either.
    redo_message.replace(0, 15, "Nothing to redo");
    EXPECT_EQ(fails("redo"), redo_message);
    EXPECT_EQ(books_file(), opened_file);
    // Creating new books must leave the first file as it was, while the other two openings read
    // that same file, so it equals what is open now.
    EXPECT_EQ(read_file(first_path),
              std::string_view(opening.command) == "new_file" ? open_file : opened_file);
    EXPECT_TRUE(ok("undo_state").starts_with(R"({"undo":null,"redo":null,)"));
    // The new books have to be left again, because the later rounds work on the first ones. Cash
    // was undone before they were left, so the file is back to holding Bank alone.
    if (std::string_view(opening.command) == "new_file") {
      ok("load_file", R"({"path":")" + first_path + R"("})");
      EXPECT_EQ(books_file(), first_file);
    }
    // The next round starts with a change of these books.
    add_account("Card " + std::to_string(round), "Liability");
    // One undo succeeds, as it belongs to a change made since the opening. The next one reaches
    // the opening and must still give the reason the earlier changes are gone.
    ok("undo");
    EXPECT_EQ(fails("undo"),
              std::string_view(opening.command) == "new_file" ? other_books : opening.message);
    ok("redo");
  }
}

TEST_F(UndoTest, KeepsTheLastFiftyChangesAndSkipsChangesThatChangeNothing) {
  new_books();
  const std::string empty = books_file();
  add_account("Bank", "Asset");
  const std::string one_account = books_file();
  // Settings saved as they are: no change to take back.
  ok("update_settings", R"({"settings":{"require_double_entry":false}})");
  EXPECT_EQ(ok("undo_state"), R"({"undo":"Account added","redo":null,"changes":1})");
  // With Bank this makes 56 changes, more than the history keeps, so the oldest six can no longer
  // be undone.
  for (int i = 0; i < 55; ++i) add_account("Account " + std::to_string(i), "Asset");
  for (std::size_t i = 0; i < kUndoLimit; ++i) ok("undo");
  EXPECT_EQ(fails("undo"), "Nothing to undo in these books.");
  EXPECT_EQ(accounts().size(), 6u);  // the first 5 of the 55 and Bank
  // Undo stops at the oldest change kept and must not reach either of these earlier states.
  EXPECT_NE(books_file(), one_account);
  EXPECT_NE(books_file(), empty);
}

// Large books make large snapshots: the history lets the oldest go once they hold more memory
// than allowed, however few they are, but always keeps the newest change to take back.
TEST(UndoHistoryMemory, TheOldestGoPastTheByteLimitButTheNewestStays) {
  constexpr int kChanges = 10;
  // The books before change i hold i transactions of a long description each.
  const auto books_with = [](int transactions) {
    ledger::Books books = ledger::Books::build_empty("Home");
    for (int i = 0; i < transactions; ++i) {
      ledger::Transaction t;
      t.entries.push_back(ledger::Entry{});
      // A description this long lives in its own heap block, so the size of a snapshot grows
      // clearly with the number of transactions.
      t.entries.back().description = std::string(1000, 'x');
      books.transactions.push_back(std::move(t));
    }
    books.transactions.shrink_to_fit();  // as a copy of it, which the history keeps, has
    return books;
  };
  // Limits are measured and not written as numbers, so they stay right when the size of a record
  // changes.
  const auto size_before = [&](int change) { return approximate_bytes(books_with(change)); };
  // The snapshots before the last three changes hold 9, 8 and 7 transactions, and their sizes
  // together are exactly the second limit. A limit of 1 is below any snapshot, yet one change must
  // remain.
  const struct {
    const char* name;
    std::size_t limit;
    int kept;
  } cases[] = {
      {"no room even for one", 1, 1},
      {"room for the three newest",
       size_before(kChanges - 1) + size_before(kChanges - 2) + size_before(kChanges - 3), 3},
      {"room for all", kDefaultUndoBytes, kChanges},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UndoHistory history;
    history.set_byte_limit(c.limit);
    ledger::Books live = books_with(0);
    // Change i turns books of i transactions into books of i + 1; the history gets the books after
    // the change together with those before it.
    for (int i = 0; i < kChanges; ++i) {
      ledger::Books before = live;
      live = books_with(i + 1);
      history.record("add_transaction", live, before);
    }
    // The newest snapshot is kept even when it alone is over the limit, so the bound is the larger
    // of the two. That snapshot holds 9 transactions.
    EXPECT_LE(history.bytes(), std::max(c.limit, size_before(kChanges - 1)));
    int undone = 0;
    while (history.undo(live)) ++undone;
    EXPECT_EQ(undone, c.kept);
    // Each step was exact: the books as they were that many changes back.
    EXPECT_EQ(live.transactions.size(), static_cast<std::size_t>(kChanges - c.kept));
  }
}

// The check runs both ways: a command in the table with a label but no row here fails inside the
// loop, and a row here without a command fails at the final count.
TEST(UndoLabel, EveryRecordedChangeSaysWhatItDid) {
  const struct {
    const char* command;
    const char* label;
  } cases[] = {
      {"add_account", "Account added"},
      {"add_accounts", "Accounts added"},
      {"update_account", "Account updated"},
      {"delete_account", "Account deleted"},
      {"add_transaction", "Transaction added"},
      {"update_transaction", "Transaction updated"},
      {"delete_transaction", "Transaction deleted"},
      {"add_schedule", "Schedule added"},
      {"update_schedule", "Schedule updated"},
      {"generate", "Scheduled transactions generated"},
      {"update_settings", "Settings updated"},
      {"load_csv", "Statement imported"},
      {"import_csv", "Statement imported"},
      {"import_statement", "Statement imported"},
      {"trim_generation", "Projected transactions removed"},
      {"record_due", "Due transactions recorded"},
      {"record_transaction", "Transaction recorded"},
      {"replace_projections", "Projections replaced"},
      {"delete_schedule", "Schedule deleted"},
      {"add_rule", "Rule added"},
      {"update_rule", "Rule updated"},
      {"delete_rule", "Rule deleted"},
      {"reorder_rules", "Rules reordered"},
      {"set_budget", "Budget set"},
      {"delete_budget", "Budget removed"},
      {"set_entry_mark", "Entry mark changed"},
      {"reconcile", "Account reconciled"},
  };
  std::size_t labelled = 0;
  for (const CommandInfo& info : commands()) {
    SCOPED_TRACE(info.name);
    const auto wanted =
        std::ranges::find_if(cases, [&](const auto& c) { return c.command == info.name; });
    // Not being listed is a claim of its own: such a command must have an empty label.
    if (wanted == std::end(cases)) {
      // Reads, undo and redo, and commands that write their own files are not recorded.
      EXPECT_EQ(info.undo_label, "");
      continue;
    }
    EXPECT_EQ(info.undo_label, wanted->label);
    ++labelled;
  }
  // A row whose command was renamed or removed is never matched, which leaves the count short.
  EXPECT_EQ(labelled, std::size(cases));
}

}  // namespace
}  // namespace quorvale::testing
