// `quorvale --help` and `--version`: the conventions scripts and packagers rely on, and the man
// page kept in step with the help.
#include "startup/help.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "startup/about.hpp"
#include "test_support/build_paths.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class HelpTest : public TempHome {};

TEST_F(HelpTest, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  const struct {
    std::vector<std::string> words;
    std::string out;
  } cases[] = {
      {{"--help"}, help_text()},
      {{"-h"}, help_text()},
      {{"--version"}, std::string("quorvale ") + kAppVersion + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front());
    const Finished run = test_support::run(executable(c.words));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(help_text().starts_with(usage_text()));
  EXPECT_FALSE(fs::exists(config_dir())) << "no settings were read or written";
  EXPECT_FALSE(fs::exists(data_dir()));
}

// A word too many is a wrong start, not a request for help: the usage on standard error, 2.
TEST_F(HelpTest, HelpWithMoreWordsIsAWrongStart) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--help", "serve"}, std::vector<std::string>{"--version", "x"},
        std::vector<std::string>{"--verbose"}}) {
    SCOPED_TRACE(words.front() + " " + words.back());
    const Finished run = test_support::run(executable(words));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(usage_text())) << run.err;
  }
  EXPECT_FALSE(fs::exists(config_dir()));
}

// Every way to start that the help shows, the man page's synopsis shows too.
TEST(ManPage, ItsSynopsisHasEveryFormAndOptionOfTheHelp) {
  std::ifstream file(build_paths::man_page);
  ASSERT_TRUE(file) << build_paths::man_page;
  std::stringstream read;
  read << file.rdbuf();
  std::string page = read.str();
  // As man shows it: "\-" is a hyphen, and font changes leave no trace.
  for (const std::string escape : {"\\fB", "\\fI", "\\fR"}) {
    for (auto at = page.find(escape); at != std::string::npos; at = page.find(escape, at))
      page.erase(at, escape.size());
  }
  for (auto at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at))
    page.erase(at, 1);
  const auto synopsis_at = page.find(".SH SYNOPSIS");
  ASSERT_NE(synopsis_at, std::string::npos);
  const std::string synopsis =
      page.substr(synopsis_at, page.find(".SH", synopsis_at + 1) - synopsis_at);
  for (const char* word :
       {"--automation", "serve", "--port", "call", "--verbose", "--help", "-h", "--version"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(usage_text().find(word), std::string::npos);
    EXPECT_NE(synopsis.find(word), std::string::npos) << synopsis;
  }
}

}  // namespace
}  // namespace quorvale::testing
