// A books file changed outside Quorvale between loading (or the last save) and the next save
// is never replaced: the change stays in memory, the answer says so, and reload_file or
// save_copy settle it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

constexpr const char* kCash =
    R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})";
constexpr const char* kCard =
    R"({"account":{"name":"Card","account_type":"Liability","starting_balance":"0"}})";

class OutsideChangeTest : public TempHome {
 protected:
  fs::path books_file() const { return data_dir() / "household.json"; }
  std::string changed_message() const { return changed_outside_message(books_file().string()); }

  // Household books with one account, opened afresh as at a start.
  void household() {
    std::error_code ignored;
    fs::remove(books_file(), ignored);  // from the case before
    new_books();
    ok("add_account",
       R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
    stop();
    start();
  }
};

// What another program does to the file.
void rewrite_in_place(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

void set_modified(const fs::path& path, const timespec& time) {
  const timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec modified_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mtim;
}

std::string renamed(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST_F(OutsideChangeTest, AChangedFileIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
  };
  const Case cases[] = {
      {"another program saved other books (other size, new times)",
       [](const fs::path& path) {
         rewrite_in_place(path, renamed(read_file(path), "\"Bank\"", "\"Savings\""));
       }},
      {"same size, modification time put back",
       [](const fs::path& path) {
         const timespec before = modified_of(path);
         rewrite_in_place(path, renamed(read_file(path), "\"Bank\"", "\"Bonk\""));
         set_modified(path, before);
       }},
      {"replaced by another file through a rename (a sync folder, an editor)",
       [](const fs::path& path) {
         const fs::path other = path.parent_path() / "downloaded.tmp";
         write_file(other, renamed(read_file(path), "\"Bank\"", "\"Bonk\""));
         fs::rename(other, path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    household();
    c.change(books_file());
    const std::string theirs = read_file(books_file());

    EXPECT_EQ(fails("add_account", kCash), changed_message());
    EXPECT_EQ(console_lines().back(), changed_message());
    EXPECT_EQ(read_file(books_file()), theirs);
    EXPECT_NE(ok("accounts").find("Cash"), std::string::npos) << "the change is kept in memory";
    // Every later change is refused too, until the user settles it.
    EXPECT_EQ(fails("add_account", kCard), changed_message());
    EXPECT_EQ(fails("update_settings", R"({"settings":{"require_double_entry":true}})"),
              changed_message());
    EXPECT_EQ(read_file(books_file()), theirs);
    stop();
  }
}

TEST_F(OutsideChangeTest, TheSameBytesOrNoFileAreNotAChange) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
  };
  const Case cases[] = {
      {"touched",
       [](const fs::path& path) {
         set_modified(path, timespec{1'000'000'000, 5});
       }},
      {"mode changed",
       [](const fs::path& path) {
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"the same bytes written again in place",
       [](const fs::path& path) { rewrite_in_place(path, read_file(path)); }},
      {"the same bytes renamed into place",
       [](const fs::path& path) {
         const fs::path other = path.parent_path() / "synced.tmp";
         fs::copy_file(path, other);
         set_modified(other, timespec{1'000'000'000, 0});
         fs::rename(other, path);
       }},
      {"removed", [](const fs::path& path) { fs::remove(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    household();
    c.change(books_file());
    ok("add_account", kCash);
    EXPECT_NE(read_file(books_file()).find("Cash"), std::string::npos);
    // And what was just saved is the new reference.
    ok("add_account", kCard);
    EXPECT_NE(read_file(books_file()).find("Card"), std::string::npos);
    stop();
  }
}

TEST_F(OutsideChangeTest, AChangeRightAfterASaveIsCaught) {
  household();
  ok("add_account", kCash);
  // Within the file system's clock tick of the save the times may not move; the content tells.
  const timespec saved_at = modified_of(books_file());
  rewrite_in_place(books_file(), renamed(read_file(books_file()), "\"Cash\"", "\"Cosh\""));
  set_modified(books_file(), saved_at);
  EXPECT_EQ(fails("add_account", kCard), changed_message());
  EXPECT_NE(read_file(books_file()).find("Cosh"), std::string::npos);
}

TEST_F(OutsideChangeTest, BooksThatAppearWhereNoneWereAreNotReplaced) {
  // Start-up with last books that do not exist (yet): a sync brings them in afterwards.
  household();
  const std::string synced = read_file(books_file());
  stop();
  fs::remove(books_file());
  start();
  EXPECT_EQ(ok("accounts"), "[]");
  write_file(books_file(), synced);
  EXPECT_EQ(fails("add_account", kCash), changed_message());
  EXPECT_EQ(read_file(books_file()), synced);
}

TEST_F(OutsideChangeTest, ReloadFromDiskDropsTheChangeKeptInMemory) {
  household();
  rewrite_in_place(books_file(), renamed(read_file(books_file()), "\"Bank\"", "\"Savings\""));
  fails("add_account", kCash);

  const std::string accounts = ok("reload_file");
  EXPECT_EQ(console_lines().front(), "Reloading the books from disk");
  EXPECT_NE(accounts.find("Savings"), std::string::npos);
  EXPECT_EQ(accounts.find("Cash"), std::string::npos);
  EXPECT_EQ(accounts, ok("accounts"));
  // Saving works again, on top of the reloaded books.
  ok("add_account", kCard);
  const std::string on_disk = read_file(books_file());
  EXPECT_NE(on_disk.find("Savings"), std::string::npos);
  EXPECT_NE(on_disk.find("Card"), std::string::npos);
  EXPECT_EQ(on_disk.find("Cash"), std::string::npos);

  // A file that is no longer books is reported, and the books in memory stay.
  write_file(books_file(), "{");
  EXPECT_TRUE(fails("reload_file").starts_with("Parsing file json failed : "));
  EXPECT_NE(ok("accounts").find("Card"), std::string::npos);
}

TEST_F(OutsideChangeTest, SaveMineAsACopyBesideTheOpenFile) {
  household();
  rewrite_in_place(books_file(), renamed(read_file(books_file()), "\"Bank\"", "\"Savings\""));
  const std::string theirs = read_file(books_file());
  fails("add_account", kCash);

  const std::string answer = ok("save_copy");
  EXPECT_EQ(console_lines().front(), "Saving a copy of the books");
  // A JSON string (the temporary home's path needs no escapes).
  ASSERT_TRUE(answer.size() > 2 && answer.front() == '"' && answer.back() == '"') << answer;
  const fs::path copy = answer.substr(1, answer.size() - 2);
  EXPECT_EQ(copy.parent_path(), data_dir());
  const std::string name = copy.filename().string();
  // household-copy-YYYYMMDD-HHMMSS.json
  ASSERT_EQ(name.size(), std::string("household-copy-20240301-120000.json").size()) << name;
  EXPECT_TRUE(name.starts_with("household-copy-"));
  EXPECT_TRUE(name.ends_with(".json"));
  const auto mine = ledger::from_json<ledger::Books>(read_file(copy));
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->accounts.size(), 2u) << "Bank and the unsaved Cash";

  // The open file stays the one on disk, untouched.
  EXPECT_EQ(repo().config.last_file.path, books_file().string());
  EXPECT_EQ(read_file(books_file()), theirs);
  // A second copy in the same second gets a name of its own.
  const std::string again = ok("save_copy");
  EXPECT_NE(again, answer);
  EXPECT_TRUE(fs::exists(copy));

  // The copy opens as books of their own.
  EXPECT_NE(ok("load_file", R"({"path":")" + copy.string() + R"("})").find("Cash"),
            std::string::npos);
}

TEST_F(OutsideChangeTest, NoBooksFileOpen) {
  start();
  EXPECT_EQ(fails("reload_file"), "No books file is open; create new books or open a books file");
  EXPECT_EQ(fails("save_copy"), "No books file is open; create new books or open a books file");
}

}  // namespace
}  // namespace quorvale::testing
