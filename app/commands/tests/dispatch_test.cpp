// The dispatcher: command names, argument decoding and its messages, the shared save step.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/json.hpp"
#include "test_support/build_paths.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class DispatchTest : public TempHome {};

// The README's list of commands: the names in backticks in the table rows (lines starting with
// "|") right under its "### The commands" heading.
std::vector<std::string> readme_command_list(std::string_view readme) {
  std::vector<std::string> names;
  const std::vector<std::string> lines = lines_of(readme);
  auto line = std::ranges::find(lines, "### The commands");
  if (line == lines.end()) return names;
  line = std::find_if(line + 1, lines.end(), [](const std::string& l) { return !l.empty(); });
  for (; line != lines.end() && line->starts_with('|'); ++line) {
    for (std::size_t open = line->find('`'); open != std::string::npos;) {
      const std::size_t close = line->find('`', open + 1);
      if (close == std::string::npos) break;
      names.push_back(line->substr(open + 1, close - open - 1));
      open = line->find('`', close + 1);
    }
  }
  return names;
}

// A command added, renamed or removed without the README following fails here, as does a name
// the page could not send or a key without its type.
TEST_F(DispatchTest, EveryCommandIsDocumentedOnce) {
  const auto table = commands();
  std::vector<std::string> names;
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    names.emplace_back(c.name);
    EXPECT_FALSE(c.name.empty());
    EXPECT_TRUE(
        std::ranges::all_of(c.name, [](char ch) { return (ch >= 'a' && ch <= 'z') || ch == '_'; }));
    EXPECT_EQ(c.argument_keys.size(), c.argument_types.size());
  }
  std::ranges::sort(names);
  EXPECT_EQ(std::ranges::adjacent_find(names), names.end()) << "a name is in the table twice";

  const std::string readme = read_file(fs::path(build_paths::source_dir) / "README.md");
  std::vector<std::string> documented = readme_command_list(readme);
  ASSERT_FALSE(documented.empty()) << "README.md has no \"### The commands\" list";
  std::ranges::sort(documented);
  std::vector<std::string> undocumented;
  std::ranges::set_difference(names, documented, std::back_inserter(undocumented));
  EXPECT_EQ(undocumented, std::vector<std::string>{}) << "commands not in README.md's list";
  std::vector<std::string> unknown;
  std::ranges::set_difference(documented, names, std::back_inserter(unknown));
  EXPECT_EQ(unknown, std::vector<std::string>{}) << "README.md lists commands the table lacks";
  EXPECT_EQ(std::ranges::adjacent_find(documented), documented.end())
      << "README.md lists a command twice";
  EXPECT_NE(readme.find(std::to_string(table.size()) + " named JSON commands"), std::string::npos)
      << "the README's count of commands";

  // The statement's path is decoded before the account it goes to.
  const auto load_csv = std::ranges::find(table, std::string_view("load_csv"), &CommandInfo::name);
  ASSERT_NE(load_csv, table.end());
  ASSERT_EQ(load_csv->argument_keys.size(), 2u);
  EXPECT_EQ(load_csv->argument_keys[0], "path");
  EXPECT_EQ(load_csv->argument_keys[1], "account");
  EXPECT_EQ(load_csv->argument_types[1], "Account");
}

// The page learns from `commands` after which commands to ask what can be undone.
TEST_F(DispatchTest, TheCommandListSaysWhichCommandsOnlyRead) {
  start();
  const std::optional<std::string> answer = ok("commands");
  std::string expected = "[";
  for (const auto& c : commands()) {
    if (expected.size() > 1) expected += ",";
    expected += R"({"name":")" + std::string(c.name) + R"(","only_reads":)" +
                (c.only_reads ? "true" : "false") + "}";
    // A command that may save the books never counts as only reading.
    if (c.changes_books) {
      EXPECT_FALSE(c.only_reads) << c.name;
    }
  }
  EXPECT_EQ(*answer, expected + "]");
  for (const auto& [name, reads] : {std::pair{"accounts", true},
                                    {"register_rows", true},
                                    {"about", true},
                                    {"add_transaction", false},
                                    {"load_file", false},
                                    {"save_copy", false},
                                    {"undo", false}}) {
    EXPECT_NE(answer->find(R"({"name":")" + std::string(name) + R"(","only_reads":)" +
                           (reads ? "true" : "false") + "}"),
              std::string::npos)
        << name;
  }
}

TEST_F(DispatchTest, NamesAndArgumentErrors) {
  start();
  struct Case {
    const char* command;
    std::string args;
    std::string answer;
  };
  const std::string deep(100'000, '[');
  const Case cases[] = {
      {"Accounts", "{}", "command Accounts not found"},
      {"nothing", "{}", "command nothing not found"},
      {"entries", "{}",
       "invalid args `accountId` for command `entries`: command entries missing required key "
       "accountId"},
      {"load_csv", "{}",
       "invalid args `path` for command `load_csv`: command load_csv missing required key path"},
      {"load_csv", R"({"path":"/x.csv"})",
       "invalid args `account` for command `load_csv`: command load_csv missing required key "
       "account"},
      {"load_csv", R"({"path":5,"account":{}})",
       "invalid args `path` for command `load_csv`: invalid type: integer `5`, expected a string"},
      {"transaction", R"({"transactionId":"not-a-uuid"})",
       "invalid args `transactionId` for command `transaction`: "},
      {"add_account", R"({"account":{"name":"Bank","account_type":"Asset"}})",
       "invalid args `account` for command `add_account`: missing field `starting_balance`"},
      {"add_account",
       R"({"account":{"name":"Bank","account_type":"asset","starting_balance":"1"}})",
       "invalid args `account` for command `add_account`: unknown variant `asset`"},
      {"generate", R"({"date":{"date":"31/12/2024"}})",
       "invalid args `date` for command `generate`: "},
      {"generate", R"({"date":"2024-12-31"})", "invalid args `date` for command `generate`: "},
      {"update_config",
       R"({"configSettings":{"display_date_format":"Weekday","import_date_format":"%d"}})",
       "invalid args `configSettings` for command `update_config`: unknown variant `Weekday`, "
       "expected one of `Locale`, `Regular`, `US`, `ISO`"},
      {"new_file", "[1,2]", "invalid args `name` for command `new_file`: invalid type: sequence"},
      {"new_file", "{bad json",
       "invalid args `name` for command `new_file`: the arguments are not valid JSON"},
      // The argument at fault is named, not the first one decoded.
      {"import_csv", R"({"path":"/x.csv","account":{},"choice":{"rows":[1,,2]}})",
       "invalid args `choice` for command `import_csv`: the arguments are not valid JSON"},
      {"add_account", R"({"account":{"name":"Bank","x":)" + deep + "}",
       "invalid args `account` for command `add_account`: the arguments are not valid JSON: "
       "nested deeper than 256 levels"},
      {"new_file", deep,
       "invalid args `name` for command `new_file`: the arguments are not valid JSON: nested "
       "deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.substr(0, 80));
    const std::string answer = fails(c.command, c.args);
    EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
    EXPECT_EQ(console(), "");  // the handler never ran: not even its start line
  }
  EXPECT_EQ(ok("accounts"), "[]");
}

TEST_F(DispatchTest, ArgumentObjectsMayCarryOtherKeys) {
  new_books();
  EXPECT_EQ(ok("accounts", R"({"unrelated":[1,2,3]})"), "[]");
  EXPECT_EQ(console(), "Fetching accounts\n");
  EXPECT_EQ(ok("generate", R"({"note":"x","date":{"date":"2024-1-5","extra":true}})"), "null");
  EXPECT_EQ(console_lines().front(), "Generating to 2024-01-05");
}

TEST_F(DispatchTest, AFailedSaveIsAnsweredAndTheChangeKept) {
  new_books();
  const fs::path books_file = data_dir() / "household.json";
  const std::string saved = read_file(books_file);
  // The books file's folder disappears (an unplugged drive, a removed folder).
  fs::rename(data_dir(), home() / "moved");
  const std::string answer =
      fails("add_account",
            R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
  EXPECT_TRUE(answer.starts_with(
      "The change is kept but the books file could not be saved: " + books_file.string() + ": "))
      << answer;
  EXPECT_NE(console().find(answer), std::string::npos);
  EXPECT_NE(ok("accounts").find(R"("name":"Bank")"), std::string::npos);

  // The next successful save writes the kept change too.
  fs::rename(home() / "moved", data_dir());
  EXPECT_EQ(read_file(books_file), saved);
  ok("add_account", R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})");
  const auto books = ledger::from_json<ledger::Books>(read_file(books_file));
  ASSERT_TRUE(books.has_value()) << books.error();
  EXPECT_EQ(books->accounts.size(), 2u);
}

// A command-line call ends with its command, so a change it could not save is not kept anywhere
// and its message does not say so.
TEST_F(DispatchTest, AFailedSaveOfACommandLineCallSaysTheChangeIsNotSaved) {
  new_books();
  repo().one_command = true;
  const fs::path books_file = data_dir() / "household.json";
  fs::rename(data_dir(), home() / "moved");
  const std::string answer =
      fails("add_account",
            R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
  EXPECT_TRUE(answer.starts_with(
      "The change is not saved: the books file could not be saved: " + books_file.string() + ": "))
      << answer;
  EXPECT_EQ(answer.find("kept"), std::string::npos);
}

// A command-line call keeps no copy of the books to put back: its change is saved whole, and a
// change that fails leaves the file as it was.
TEST_F(DispatchTest, ACommandLineCallSavesItsChangeOrNothing) {
  new_books();
  repo().one_command = true;
  const fs::path books_file = data_dir() / "household.json";
  ok("add_account", R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
  const std::string saved = read_file(books_file);
  EXPECT_NE(saved.find(R"("name":"Bank")"), std::string::npos);
  fails("add_transaction", R"({"transaction":{"id":"00000000-0000-0000-0000-000000000000",)"
                           R"("entries":[],"status":"Recorded","schedule_id":null}})");
  EXPECT_EQ(read_file(books_file), saved);
}

TEST_F(DispatchTest, AChangeWithNoBooksFileOpenIsNotReportedAsSaved) {
  start();  // first run: "My Books" exist only in memory
  const std::string answer =
      fails("update_settings", R"({"settings":{"require_double_entry":true}})");
  EXPECT_EQ(answer,
            "The change is kept but the books file could not be saved: no books file is open; "
            "create new books or open a books file");
  EXPECT_EQ(ok("settings"), R"({"require_double_entry":true})");
}

}  // namespace
}  // namespace quorvale::testing
