// One writer per books file, across processes: the lock beside the file, the command line
// waiting for it, a second window or server refusing, start-up with books held elsewhere, and
// stale temporaries removed under the lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "books_file/books_lock.hpp"
#include "books_file/stale_temporaries.hpp"
#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

using std::chrono::milliseconds;

// Another process holding the lock of one books file, as a window or server would, until it
// is killed. Everything the test process had open is closed in it first, so it holds nothing
// else.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& books) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      if (ready[1] > 3) ::close_range(3, static_cast<unsigned>(ready[1]) - 1, 0);
      ::close_range(static_cast<unsigned>(ready[1]) + 1, ~0U, 0);
      const auto lock = BooksLock::acquire(books, milliseconds(0));
      const char answer = lock && lock->held() ? '1' : '0';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = '0';
    held_ = ::read(ready[0], &answer, 1) == 1 && answer == '1';  // waits for the child
    ::close(ready[0]);
  }
  ~LockHolder() { kill_now(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  // kill -9: the kernel drops the lock with the process.
  void kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// Whether some process holds the lock of `books`: a lock of our own would be refused. (Two
// opens of the lock file conflict even within one process.)
bool locked(const fs::path& books) {
  return !BooksLock::acquire(books, milliseconds(0)).has_value();
}

class BooksSharingTest : public TempHome {
 protected:
  fs::path books_file() const { return data_dir() / "household.json"; }

  Finished quorvale_call(const std::vector<std::string>& words) {
    std::vector<std::string> all{"call"};
    all.insert(all.end(), words.begin(), words.end());
    return test_support::run(executable(all));
  }

  // Household books with two accounts, closed again (recorded as the last books).
  void household_with_accounts() {
    new_books();
    bank_ = add_account("Bank", "Asset").id.to_string();
    food_ = add_account("Food", "Expense").id.to_string();
    stop();
  }

  std::string transaction_args(const std::string& description) const {
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    const std::string entry = R"({"id":")" + nil + R"(","transaction_id":")" + nil +
                              R"(","date":"2024-03-01","description":")" + description +
                              R"(","account_id":")";
    return R"({"transaction":{"id":")" + nil + R"(","entries":[)" + entry + food_ +
           R"(","entry_type":"Debit","amount":"1.00"},)" + entry + bank_ +
           R"(","entry_type":"Credit","amount":"1.00"}],"status":"Recorded"}})";
  }

  std::size_t transactions_on_disk() {
    const auto books = ledger::from_json<ledger::Books>(read_file(books_file()));
    EXPECT_TRUE(books.has_value());
    return books ? books->transactions.size() : 0;
  }

  std::string held_message() const { return held_elsewhere_message(books_file()); }

  std::string bank_;
  std::string food_;
};

TEST_F(BooksSharingTest, TheLockIsHeldWhileOpenAndGoesWithTheProcess) {
  household_with_accounts();
  EXPECT_FALSE(locked(books_file()));
  start();
  EXPECT_TRUE(locked(books_file())) << "held while the books are open";
  // Another name of the same file meets the same lock.
  fs::create_symlink(books_file(), home() / "link.json");
  EXPECT_TRUE(locked(home() / "link.json"));
  EXPECT_TRUE(locked(data_dir() / ".." / "com.quorvale.money" / "household.json"));
  // It is a file of its own beside the books, so saves (renaming a new file in) keep it.
  ok("update_settings", R"({"settings":{"require_double_entry":true}})");
  EXPECT_TRUE(locked(books_file()));
  stop();
  EXPECT_FALSE(locked(books_file())) << "let go when the books are closed";

  LockHolder holder(books_file());
  ASSERT_TRUE(holder.held());
  EXPECT_TRUE(locked(books_file()));
  const auto refused = BooksLock::acquire(books_file(), milliseconds(0));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "The books file " + books_file().string() +
                                 " is open in another Quorvale; close it there and try again.");
  holder.kill_now();
  EXPECT_FALSE(locked(books_file())) << "gone with a killed holder";
}

TEST_F(BooksSharingTest, OpeningOtherBooksTakesTheirLockBeforeLettingGoOfTheOpenOnes) {
  household_with_accounts();
  start();
  ok("new_file", R"({"name":"Second"})");
  const fs::path second = data_dir() / "second.json";
  EXPECT_TRUE(locked(second));
  EXPECT_FALSE(locked(books_file()));
  EXPECT_NE(ok("load_file", R"({"path":")" + books_file().string() + R"("})").find("Bank"),
            std::string::npos);
  EXPECT_TRUE(locked(books_file()));
  EXPECT_FALSE(locked(second));
  // Opening the open books again reuses their lock.
  ok("load_file", R"({"path":")" + books_file().string() + R"("})");
  EXPECT_TRUE(locked(books_file()));

  // Books another Quorvale has open are refused, and the open ones stay open and locked.
  LockHolder holder(second);
  ASSERT_TRUE(holder.held());
  const std::string settings = read_file(settings_file());
  EXPECT_EQ(fails("load_file", R"({"path":")" + second.string() + R"("})"),
            held_elsewhere_message(second));
  EXPECT_EQ(console_lines().back(), held_elsewhere_message(second));
  EXPECT_EQ(repo().config.last_file.path, books_file().string());
  EXPECT_EQ(read_file(settings_file()), settings);
  EXPECT_TRUE(locked(books_file()));
  ok("add_account", R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})");
  EXPECT_NE(read_file(books_file()).find("Cash"), std::string::npos);
}

TEST_F(BooksSharingTest, StartingWhileAnotherQuorvaleHoldsTheLastBooks) {
  household_with_accounts();
  const std::string settings = read_file(settings_file());
  const std::string books = read_file(books_file());
  LockHolder holder(books_file());
  ASSERT_TRUE(holder.held());

  start();  // not a failure: the state starts as if no books file were known
  EXPECT_EQ(repo().start_notice, held_message());
  const auto lines = console_lines();
  EXPECT_NE(std::ranges::find(lines, held_message()), lines.end()) << console();
  std::string notice;
  ledger::JsonWriter(notice).string(held_message());
  EXPECT_EQ(ok("start_notice"), notice) << "the page shows it";
  EXPECT_EQ(repo().config.last_file, FileDetails{});
  EXPECT_EQ(repo().config.recent_files.size(), 1u) << "still offered for opening";
  EXPECT_EQ(ok("accounts"), "[]");
  EXPECT_TRUE(fails("add_account",
                    R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})")
                  .ends_with("no books file is open; create new books or open a books file"));
  // A change of records in those books is not refused as if they were missing from them.
  EXPECT_EQ(fails("delete_transaction", R"({"id":"6f9619ff-8b86-4011-b42d-00c04fc964ff"})"),
            "No books are open here, so nothing was changed. " + held_message());
  EXPECT_EQ(read_file(books_file()), books);
  EXPECT_EQ(read_file(settings_file()), settings)
      << "the last books are still the ones to open next time";

  // Other books can be used meanwhile, and the notice is past once they are open.
  ok("new_file", R"({"name":"Other"})");
  EXPECT_EQ(ok("start_notice"), "null");
  ok("add_account", R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})");
  EXPECT_NE(read_file(data_dir() / "other.json").find("Cash"), std::string::npos);
}

TEST_F(BooksSharingTest, ASecondServerStartsWithoutTheBooksTheFirstHas) {
  household_with_accounts();
  test_support::Process first(executable({"serve", "--port", "0"}));
  ASSERT_TRUE(first.wait_for_output("http://127.0.0.1:")) << first.out();
  EXPECT_TRUE(locked(books_file()));
  test_support::Process second(executable({"serve", "--port", "0"}));
  ASSERT_TRUE(second.wait_for_output("http://127.0.0.1:")) << second.out();
  EXPECT_NE(second.out().find(held_message() + "\n"), std::string::npos) << second.out();
  EXPECT_EQ(first.out().find(held_message()), std::string::npos);
}

TEST_F(BooksSharingTest, TheCommandLineWaitsForTheLockOrSaysWhoHasIt) {
  household_with_accounts();
  {
    LockHolder holder(books_file());
    ASSERT_TRUE(holder.held());
    const Finished refused = quorvale_call({"add_transaction", transaction_args("Held")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, held_message() + "\n");
    // Reading needs no lock.
    const Finished read = quorvale_call({"accounts"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("Bank"), std::string::npos);
    holder.kill_now();
    const Finished after = quorvale_call({"add_transaction", transaction_args("After")});
    EXPECT_EQ(after.status, 0) << after.err;
  }
  EXPECT_EQ(transactions_on_disk(), 1u);
}

TEST_F(BooksSharingTest, ConcurrentChangesFromTheCommandLineAreNeverLost) {
  household_with_accounts();
  constexpr int kCalls = 20;
  std::vector<std::unique_ptr<test_support::Process>> calls;
  for (int i = 0; i < kCalls; ++i) {
    calls.push_back(std::make_unique<test_support::Process>(
        executable({"call", "add_transaction", transaction_args("Call " + std::to_string(i))})));
  }
  std::size_t saved = 0;
  for (auto& call : calls) {
    const Finished run = call->finish();
    if (run.status == 0) {
      ++saved;
    } else {
      // Waited its few seconds behind the others: refused, and says why.
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.err.ends_with(held_message() + "\n")) << run.err;
    }
  }
  EXPECT_GT(saved, 0u);
  EXPECT_EQ(transactions_on_disk(), saved) << "every answered change is in the file";
}

TEST_F(BooksSharingTest, StaleTemporariesOfTheBooksAreRemovedWhenOpened) {
  household_with_accounts();
  const std::string name = ".household.json.tmp-";
  const fs::path stale = data_dir() / (name + "0123456789abcdef");
  const fs::path stale_too = data_dir() / (name + "fedcba9876543210");
  write_file(stale, "half a save");
  write_file(stale_too, "");
  const std::vector<fs::path> kept_files{
      data_dir() / (name + "0123456789abcde"),          // 15 digits
      data_dir() / (name + "0123456789abcdef0"),        // 17 digits
      data_dir() / (name + "0123456789ABCDEF"),         // not the writer's digits
      data_dir() / ".other.json.tmp-0123456789abcdef",  // another file's
      data_dir() / "household.json.tmp-0123456789abcdef",
      data_dir() / ".settings.json.tmp-0123456789abcdef",
      home() / (name + "0123456789abcdef"),  // another folder
  };
  for (const auto& path : kept_files) write_file(path, "someone else's");
  const fs::path folder = data_dir() / (name + "00000000000000aa");
  fs::create_directory(folder);
  const fs::path link = data_dir() / (name + "00000000000000bb");
  fs::create_symlink(home() / "elsewhere", link);

  {
    // Not while another Quorvale holds the books: one of them may be its save in progress.
    LockHolder holder(books_file());
    ASSERT_TRUE(holder.held());
    start();
    EXPECT_TRUE(fs::exists(stale));
    stop();
  }
  start();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale_too));
  EXPECT_NE(console().find("Removed a temporary file left by an interrupted save: \"" +
                           stale.string() + "\""),
            std::string::npos)
      << console();
  for (const auto& path : kept_files) EXPECT_EQ(read_file(path), "someone else's") << path;
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ok("accounts").find("Bank"), std::string::npos);
}

TEST(StaleTemporariesTest, ThroughALinkTheTargetsFolderToo) {
  const test_support::TempDir temp;
  const fs::path& folder = temp.path();
  fs::create_directories(folder / "sync");
  write_file(folder / "sync" / "real.json", "{}");
  fs::create_symlink(folder / "sync" / "real.json", folder / "books.json");
  write_file(folder / ".books.json.tmp-0000000000000001", "");
  write_file(folder / "sync" / ".real.json.tmp-0000000000000002", "");
  write_file(folder / "sync" / ".books.json.tmp-0000000000000003", "");
  const auto removed = remove_stale_temporaries(folder / "books.json");
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_FALSE(fs::exists(folder / ".books.json.tmp-0000000000000001"));
  EXPECT_FALSE(fs::exists(folder / "sync" / ".real.json.tmp-0000000000000002"));
  EXPECT_TRUE(fs::exists(folder / "sync" / ".books.json.tmp-0000000000000003"));
}

}  // namespace
}  // namespace quorvale::testing
