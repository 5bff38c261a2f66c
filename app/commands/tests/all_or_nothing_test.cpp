// A command that fails changes nothing. Each change command runs again and again with one
// allocation failing (as when memory runs out in the window, which answers the failure and
// carries on): the first allocation, then the second, and so on until the command runs through.
// After every failed run the books and the configuration, in memory and on disk, must be byte
// for byte what they were, and no temporary file may be left beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <regex>

#include "books_file/file_stamp.hpp"
#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace {

// Allocations left before the one that fails; below zero, none fails. One thread runs a test.
thread_local long allocations_before_failure = -1;
thread_local bool failure_reached = false;

void* allocate(std::size_t size) {
  if (allocations_before_failure == 0) {
    allocations_before_failure = -1;  // one failure: what follows (unwinding) may allocate
    failure_reached = true;
    throw std::bad_alloc();
  }
  if (allocations_before_failure > 0) --allocations_before_failure;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace quorvale::testing {
namespace {

// Records made afresh get random ids, so a finished change is compared with ids blanked and
// the accounts in list order (the map's own order follows the ids).
std::string without_ids(const ledger::Books& books) {
  static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const std::string json = ledger::to_json(ledger::accounts(books)) +
                           ledger::to_json(books.transactions) + ledger::to_json(books.scheduler) +
                           ledger::to_json(books.settings);
  return std::regex_replace(json, uuid, "<id>");
}

class AllOrNothingTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset", "10");
    rent_ = add_account("Rent", "Expense");
    ok("add_transaction", transaction_args(""));
    ok("add_schedule",
       R"({"schedule":{"id":"00000000-0000-0000-0000-000000000000","name":"Rent",)"
       R"("period":"Months","frequency":1,"start_date":"2024-01-31","end_date":"null",)"
       R"("last_date":"null","entries":[)" +
           schedule_entry(bank_, "Credit") + "," + schedule_entry(rent_, "Debit") + "]}}");
    ok("add_schedule",
       R"({"schedule":{"id":"00000000-0000-0000-0000-000000000000","name":"Weekly",)"
       R"("period":"Weeks","frequency":1,"start_date":"2024-01-03","end_date":"null",)"
       R"("last_date":"null","entries":[)" +
           schedule_entry(bank_, "Credit") + "]}}");
    write_file(
        home() / "statement.csv",
        "Date,Description,Amount\n05/01/2024,One,-1\n06/01/2024,Two,2\n07/01/2024,Three,-3\n");
  }

  static std::string schedule_entry(const ledger::Account& a, const char* side) {
    return R"({"schedule_id":"00000000-0000-0000-0000-000000000000","description":"line",)"
           R"("account_id":")" +
           a.id.to_string() + R"(","entry_type":")" + side + R"(","amount":"5.00"})";
  }

  // A two-entry transaction; `id` empty gives the all-zero id of a new one.
  std::string transaction_args(const std::string& id) const {
    const std::string tid = id.empty() ? "00000000-0000-0000-0000-000000000000" : id;
    const auto entry = [&](const ledger::Account& a, const char* side) {
      return R"({"id":"00000000-0000-0000-0000-000000000000","transaction_id":")" + tid +
             R"(","date":"2024-01-02","description":"Lunch","account_id":")" + a.id.to_string() +
             R"(","entry_type":")" + side + R"(","amount":"4.50","balance":null})";
    };
    return R"({"transaction":{"id":")" + tid + R"(","entries":[)" + entry(bank_, "Credit") + "," +
           entry(rent_, "Debit") + R"(],"status":"Recorded","schedule_id":null}})";
  }

  std::string books_file() { return read_file(repo().config.last_file.path); }

  struct Snapshot {
    std::string books, config, file, settings_file;
    std::vector<std::string> data_folder;
    // Copies of the open books and configuration (the books keep the account map's order,
    // which the file's order follows); the Repo itself holds the books lock and is not copied.
    ledger::Books open_books;
    Config open_config;
  };
  Snapshot snapshot() {
    return {ledger::to_json(repo().books),
            to_json(repo().config),
            books_file(),
            read_file(settings_file()),
            names_in(data_dir()),
            repo().books,
            repo().config};
  }
  void restore(const Snapshot& s) {
    repo().books = s.open_books;
    repo().config = s.open_config;
    write_file(repo().config.last_file.path, s.file);
    write_file(settings_file(), s.settings_file);
    // The books file was put back from outside: what the repo last wrote is that file now.
    repo().on_disk = stamp_file(repo().config.last_file.path);
  }

  // Runs the command with the n-th allocation failing, for n = 0, 1, ... until it runs through
  // without reaching the failure; answers how many runs failed. A run that succeeds although an
  // allocation failed (one that has a fallback) must have made the whole change; it is then
  // undone before the next run.
  int fail_each_allocation(std::string_view command, const std::string& args) {
    const Snapshot before = snapshot();
    // The whole change, made once without failures, then undone.
    EXPECT_TRUE(call(command, args).has_value()) << command;
    const std::string whole_change = without_ids(repo().books);
    restore(before);

    for (long n = 0;; ++n) {
      ::testing::internal::CaptureStdout();
      failure_reached = false;
      allocations_before_failure = n;
      CommandResult result = std::unexpected(std::string("threw"));
      bool threw = false;
      try {
        result = dispatch(state(), command, args);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      allocations_before_failure = -1;
      ::testing::internal::GetCapturedStdout();
      SCOPED_TRACE(std::string(command) + " with allocation " + std::to_string(n) + " failing");
      if (!failure_reached) {
        EXPECT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(without_ids(repo().books), whole_change);
        restore(before);
        return static_cast<int>(n);
      }
      if (result.has_value()) {
        EXPECT_EQ(without_ids(repo().books), whole_change);
        restore(before);
        continue;
      }
      // Answered, never thrown to the door that called, and said to be for want of memory (a
      // file read reports the system's "Cannot allocate memory" itself).
      EXPECT_FALSE(threw);
      EXPECT_TRUE(result.error().message == out_of_memory_message(command) ||
                  result.error().message.find("allocate memory") != std::string::npos)
          << result.error().message;
      const Snapshot after = snapshot();
      EXPECT_EQ(after.books, before.books);
      EXPECT_EQ(after.config, before.config);
      EXPECT_EQ(after.file, before.file);
      EXPECT_EQ(after.settings_file, before.settings_file);
      EXPECT_EQ(after.data_folder, before.data_folder);  // no temporary left behind
      if (::testing::Test::HasFailure()) return static_cast<int>(n);
    }
  }

  ledger::Account bank_, rent_;
};

TEST_F(AllOrNothingTest, EveryChangeCommandFailingAtEachAllocation) {
  const std::string transaction_id = repo().books.transactions.front().id.to_string();
  const std::string schedule = ledger::to_json(repo().books.scheduler.schedules.front());
  const std::string statement = (home() / "statement.csv").string();
  const std::string entry_id = repo().books.transactions.front().entries.front().id.to_string();
  // Nothing ticked, closing at the starting balance: a reconciliation that finishes.
  const std::string reconciliation = R"({"reconciliation":{"account_id":")" + bank_.id.to_string() +
                                     R"(","statement_date":"2024-01-31","closing_balance":")" +
                                     bank_.starting_balance.to_string() + R"("}})";
  const struct {
    const char* command;
    std::string args;
  } cases[] = {
      {"add_account",
       R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"1"}})"},
      {"add_accounts",
       R"({"accounts":[{"name":"Cash","account_type":"Asset","starting_balance":"0"},)"
       R"({"name":"Card","account_type":"Liability","starting_balance":"0"}]})"},
      {"update_account", R"({"account":)" + ledger::to_json(bank_) + "}"},
      {"delete_account", R"({"account":)" + ledger::to_json(account("Rent")) + "}"},
      {"add_transaction", transaction_args("")},
      {"update_transaction", transaction_args(transaction_id)},
      {"delete_transaction", R"({"id":")" + transaction_id + R"("})"},
      {"add_schedule", R"({"schedule":)" + schedule + "}"},
      {"update_schedule", R"({"schedule":)" + schedule + "}"},
      {"generate", R"({"date":{"date":"2024-04-30"}})"},  // 4 monthly and 18 weekly
      {"update_settings", R"({"settings":{"require_double_entry":true}})"},
      {"add_rule", R"({"rule":{"id":"00000000-0000-0000-0000-000000000000","account_id":")" +
                       bank_.id.to_string() + R"("}})"},
      {"load_csv", R"({"path":")" + statement + R"(","account":)" + ledger::to_json(bank_) + "}"},
      {"set_entry_mark", R"({"entryId":")" + entry_id + R"(","mark":"Cleared"})"},
      {"reconcile", reconciliation},
      {"update_config",
       R"({"configSettings":{"display_date_format":"US","import_date_format":"%m/%d/%Y"}})"},
      {"load_file", R"({"path":")" + repo().config.last_file.path + R"("})"},
  };
  for (const auto& c : cases) {
    if (std::string_view(c.command) == "delete_account") {
      // Only an account without transactions can go: one added for it.
      ok("add_account",
         R"({"account":{"name":"Spare","account_type":"Asset","starting_balance":"0"}})");
    }
    const std::string args = std::string_view(c.command) == "delete_account"
                                 ? R"({"account":)" + ledger::to_json(account("Spare")) + "}"
                                 : c.args;
    const int failed_runs = fail_each_allocation(c.command, args);
    EXPECT_GT(failed_runs, 0) << c.command;  // the failures were really met
    if (HasFailure()) return;
  }
}

// Undo and redo move the books without a rollback; out of memory at any allocation they are
// answered as failed and leave the books, their file and the history as they were.
TEST_F(AllOrNothingTest, UndoAndRedoFailingAtEachAllocation) {
  ok("undo");  // leaves something to redo as well
  for (const char* command : {"undo", "redo"}) {
    const std::string books = ledger::to_json(repo().books);
    const std::string file = books_file();
    const std::string history = ok("undo_state");
    for (long n = 0;; ++n) {
      SCOPED_TRACE(std::string(command) + " with allocation " + std::to_string(n) + " failing");
      ::testing::internal::CaptureStdout();
      failure_reached = false;
      allocations_before_failure = n;
      CommandResult result = std::unexpected(std::string("threw"));
      bool threw = false;
      try {
        result = dispatch(state(), command, "{}");
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      allocations_before_failure = -1;
      ::testing::internal::GetCapturedStdout();
      ASSERT_FALSE(threw);
      if (result.has_value()) {
        // It went through (past the failure, or none was met): taken back for the next run.
        ok(std::string_view(command) == "undo" ? "redo" : "undo");
        if (!failure_reached) break;
        continue;
      }
      EXPECT_EQ(result.error(), out_of_memory_message(command));
      EXPECT_EQ(ledger::to_json(repo().books), books);
      EXPECT_EQ(books_file(), file);
      EXPECT_EQ(ok("undo_state"), history);
      if (HasFailure()) return;
    }
  }
}

// A refused generation and a refused import answer their errors and change nothing.
TEST_F(AllOrNothingTest, RefusedChangesLeaveTheBooksAsTheyWere) {
  ok("add_schedule", R"({"schedule":{"id":"00000000-0000-0000-0000-000000000000","name":"Daily",)"
                     R"("period":"Days","frequency":1,"start_date":"2024-01-01","end_date":"null",)"
                     R"("last_date":"null","entries":[)" +
                         schedule_entry(bank_, "Credit") + "]}}");
  const Snapshot before = snapshot();
  // 95,712 monthly, 416,168 weekly and 2,913,174 daily occurrences.
  EXPECT_EQ(fails("generate", R"({"date":{"date":"9999-12-31"}})"),
            "Generating to 9999-12-31 would make 3,425,054 transactions, more than the 1,000,000 "
            "allowed");
  const std::string csv = (home() / "mixed.csv").string();
  write_file(csv,
             "Date,Description,Amount\n05/01/2024,One,1\n06/01/2024,Two,2\n07/01/2024,Bad,x\n");
  EXPECT_EQ(
      fails("load_csv", R"({"path":")" + csv + R"(","account":)" + ledger::to_json(bank_) + "}"),
      "Unable to parse amount: x");
  ledger::Account stranger = bank_;
  stranger.id = ledger::Uuid::new_v4();
  EXPECT_EQ(fails("load_csv", R"({"path":")" + (home() / "statement.csv").string() +
                                  R"(","account":)" + ledger::to_json(stranger) + "}"),
            "Account not found for id: " + stranger.id.to_string());
  const Snapshot after = snapshot();
  EXPECT_EQ(after.books, before.books);
  EXPECT_EQ(after.file, before.file);
}

}  // namespace
}  // namespace quorvale::testing
