// Closing the window with a change held unsaved: the user is asked, and each answer does what
// it says; with nothing held the window closes unasked.
#include "commands/closing.hpp"

#include <gtest/gtest.h>

#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class ClosingTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    add_account("Bank", "Asset");
    books_ = repo().config.last_file.path;
  }

  // A change made after the file was changed outside: refused a save, held in memory.
  void hold_a_change() {
    write_file(books_, read_file(books_) + " ");
    EXPECT_NE(fails("add_account",
                    R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})"),
              "");
    EXPECT_NE(ok("undo_state").find(R"("unsaved":true)"), std::string::npos);
  }

  std::vector<fs::path> copies() const {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(fs::path(books_).parent_path())) {
      if (item.path().filename().string().starts_with("household-copy-")) found.push_back(item);
    }
    return found;
  }

  std::string books_;
};

TEST_F(ClosingTest, NothingHeldClosesWithoutAsking) {
  int asked = 0;
  const auto outcome = settle_before_closing(state(), [&] {
    ++asked;
    return CloseChoice::Cancel;
  });
  EXPECT_TRUE(outcome.close);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ok("undo_state").find("unsaved"), std::string::npos);
}

TEST_F(ClosingTest, EachAnswerDoesWhatItSays) {
  const struct {
    CloseChoice choice;
    bool closes;
    std::size_t copies;
  } cases[] = {
      {CloseChoice::Cancel, false, 0},
      {CloseChoice::Discard, true, 0},
      {CloseChoice::SaveCopy, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    hold_a_change();
    const std::string on_disk = read_file(books_);
    int asked = 0;
    const auto outcome = settle_before_closing(state(), [&] {
      ++asked;
      return c.choice;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.close, c.closes);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(read_file(books_), on_disk);  // the file changed outside is never replaced
    ASSERT_EQ(copies().size(), c.copies);
    if (c.copies > 0) {
      EXPECT_NE(read_file(copies().front()).find("Cash"), std::string::npos);
    }
    ok("reload_file");  // the books on disk again: nothing held
    EXPECT_EQ(ok("undo_state").find("unsaved"), std::string::npos);
  }
}

TEST_F(ClosingTest, ACopyThatCannotBeSavedKeepsTheWindowOpen) {
  hold_a_change();
  const fs::path folder = fs::path(books_).parent_path();
  fs::rename(folder, home() / "moved");
  const auto outcome = settle_before_closing(state(), [] { return CloseChoice::SaveCopy; });
  EXPECT_FALSE(outcome.close);
  EXPECT_TRUE(outcome.problem.starts_with("Your change could not be saved as a copy: "))
      << outcome.problem;
  fs::rename(home() / "moved", folder);
}

}  // namespace
}  // namespace quorvale::testing
