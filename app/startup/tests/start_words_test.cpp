// Which words start which mode, and when a single word is the books file to open.
#include "startup/start_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/files.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using quorvale::StartMode;

// The parser takes views, and the strings behind them belong to the caller's vector, which lives
// until this call has returned; a test can so write its words as plain literals.
std::optional<quorvale::StartRequest> parse(const std::vector<std::string>& words) {
  std::vector<std::string_view> views(words.begin(), words.end());
  return quorvale::parse_start_words(views);
}

TEST(StartWords, ModesAndRefusals) {
  struct Case {
    std::vector<std::string> words;
    std::optional<StartMode> mode;  // nullopt: refused
  };
  const std::vector<Case> cases{
      {{}, StartMode::Desktop},
      {{"serve"}, StartMode::Serve},
      {{"serve", "--port", "0"}, StartMode::Serve},
      {{"--automation"}, StartMode::Automation},
      {{"--automation", "extra"}, std::nullopt},
      {{"--bogus"}, std::nullopt},
      {{"window"}, std::nullopt},  // a mistyped mode, not a file
      {{"/tmp/a.json", "extra"}, std::nullopt},
      {{"-/x.json"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto start = parse(c.words);
    // Both sides must agree on accepted or refused before either is read: past this line a present
    // `start` means that `c.mode` has a value too, so it can be dereferenced below.
    ASSERT_EQ(start.has_value(), c.mode.has_value()) << testing::PrintToString(c.words);
    if (start) {
      EXPECT_EQ(start->mode, *c.mode) << testing::PrintToString(c.words);
      EXPECT_TRUE(start->books.empty());
    }
  }
}

TEST(StartWords, AWordThatLooksLikeAPathIsTheBooksToOpenMadeAbsolute) {
  test_support::TempDir folder{"quorvale-start-words"};
  const fs::path plain = folder.path() / "books";  // no extension, but it exists
  test_support::write_file(plain, "{}");
  // Relative words are expected under the process's current directory, asked for at run time, so
  // the cases do not depend on where the test is started. A ".." is expected to be folded away:
  // "/home/me/../me/Money" gives "/home/me/Money".
  const std::vector<std::pair<std::string, fs::path>> cases{
      {"/home/me/books.json", "/home/me/books.json"},
      {"/home/me/../me/Money", "/home/me/Money"},
      {"books.json", fs::current_path() / "books.json"},
      {"sub/dir/books", fs::current_path() / "sub/dir/books"},
      {plain.string(), plain},
  };
  for (const auto& [word, expected] : cases) {
    const auto start = parse({word});
    ASSERT_TRUE(start) << word;
    EXPECT_EQ(start->mode, StartMode::Desktop) << word;
    EXPECT_EQ(start->books, expected) << word;
  }
}

}  // namespace
