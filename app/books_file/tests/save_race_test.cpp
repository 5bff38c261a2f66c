// Another program writing the books file while a save is under way, and a books file with a
// second name (a hard link): neither may cost a change made elsewhere.
#include <gtest/gtest.h>

#include <functional>

#include "test_support/fault_file_system.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

constexpr const char* kCash =
    R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})";

class SaveRaceTest : public TempHome {
 protected:
  fs::path books_file() const { return data_dir() / "household.json"; }

  // Household books with one account, opened afresh as at a start.
  void household() {
    new_books();
    ok("add_account",
       R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
    stop();
    start();
  }

  // Another program's version of the books: the same with the account renamed.
  std::string theirs() const {
    std::string text = read_file(books_file());
    text.replace(text.find("\"Bank\""), 6, "\"Theirs\"");
    return text;
  }
};

// The new file is on disk and about to replace the old one when the other program writes: in
// place, or by renaming its own file over it, as sync tools and editors do.
TEST_F(SaveRaceTest, AWriteThatLandsWhileSavingIsNeverOverwritten) {
  const struct {
    const char* what;
    std::function<void(const fs::path& books, const std::string& text)> write;
  } cases[] = {
      {"rewritten in place",
       [](const fs::path& books, const std::string& text) {
         ASSERT_TRUE(write_file(books, text).has_value());
       }},
      {"replaced through a rename",
       [](const fs::path& books, const std::string& text) {
         const fs::path beside = books.parent_path() / "theirs.tmp";
         ASSERT_TRUE(write_file(beside, text).has_value());
         fs::rename(beside, books);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(books_file(), ignored);
    household();
    const std::string outside = theirs();
    test_support::FaultFileSystem racing;
    racing.after_sync([&] { c.write(books_file(), outside); });
    repo().file_system = &racing;

    EXPECT_EQ(fails("add_account", kCash), changed_outside_message(books_file().string()));
    EXPECT_EQ(read_file(books_file()), outside) << "the other program's write is kept";
    EXPECT_EQ(names_in(data_dir()).size(), 2u) << "the books and their lock, no temporary";
    // The change stays here, and settling it works as for any outside change.
    EXPECT_NE(ok("accounts").find("Cash"), std::string::npos);
    racing.after_sync({});
    EXPECT_NE(ok("reload_file").find("Theirs"), std::string::npos);
    ok("add_account", kCash);
    EXPECT_NE(read_file(books_file()).find("Cash"), std::string::npos);
    repo().file_system = &files::posix_file_system();
    stop();
  }
}

TEST_F(SaveRaceTest, ASaveWithNoWriterBesideItGoesThrough) {
  household();
  test_support::FaultFileSystem quiet;
  repo().file_system = &quiet;
  ok("add_account", kCash);
  EXPECT_NE(read_file(books_file()).find("Cash"), std::string::npos);
  ok("add_account",
     R"({"account":{"name":"Card","account_type":"Liability","starting_balance":"0"}})");
  EXPECT_NE(read_file(books_file()).find("Card"), std::string::npos);
  repo().file_system = &files::posix_file_system();
}

// A second name of the books file would take a lock of its own, and a save replaces only the
// name it was given: the books would part in two. Such a file is neither opened nor replaced.
TEST_F(SaveRaceTest, ABooksFileWithASecondNameIsRefusedSayingWhy) {
  household();
  const fs::path alias = home() / "alias.json";
  fs::create_hard_link(books_file(), alias);
  const std::string books = read_file(books_file());
  const std::string message = linked_books_message(books_file().string(), 2);
  EXPECT_EQ(fails("add_account", kCash), message) << "a link made while the books are open";
  EXPECT_EQ(read_file(books_file()), books);
  EXPECT_NE(ok("accounts").find("Cash"), std::string::npos) << "the change stays in memory";

  // At start and on request, under either name.
  stop();
  start();
  EXPECT_EQ(repo().start_notice, message);
  EXPECT_EQ(fails("load_file", R"({"path":")" + alias.string() + R"("})"),
            linked_books_message(alias.string(), 2));
  const Finished refused = test_support::run(executable({"call", "add_account", kCash}));
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err == message + "\n") << refused.err;
  EXPECT_EQ(read_file(books_file()), books);
  EXPECT_EQ(read_file(alias), books);

  // One name again: the books open and save as before.
  fs::remove(alias);
  start();
  EXPECT_EQ(repo().start_notice, "");
  ok("add_account", kCash);
  EXPECT_NE(read_file(books_file()).find("Cash"), std::string::npos);
}

}  // namespace
}  // namespace quorvale::testing
