// The order of the accounts in the books file, through the command-line door: a save writes
// them in the order the file had, new ones last, so a books file kept in a sync folder or
// under version control changes only where the books did.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// Eight accounts in an order no sorting gives: not by name, id or type.
const std::vector<std::pair<std::string, std::string>> kHandOrder = {
    {"F", "95fca94f-2bc9-4219-9fdf-478ce447850f"}, {"B", "46dbde70-f6a9-47b3-a24b-472b6a3b0958"},
    {"G", "d8567da4-b2e6-4c56-9962-da83593e6c9b"}, {"D", "126d75b3-7fff-4c47-b6af-f2a7a0c1fa9c"},
    {"A", "5ec0859b-4e79-4b2d-aaf5-dba730b7f0d0"}, {"H", "24482884-a98d-42d1-953a-c744fdbde2e6"},
    {"C", "3582d7a4-9e44-46b2-9349-aa02b0bd0e4c"}, {"E", "16f91ab0-817e-4b8c-b89a-0bf80ab793c3"},
};

class AccountOrderTest : public TempHome {
 protected:
  // `quorvale call <words...>`, which must answer.
  std::string call_ok(std::vector<std::string> words) {
    words.insert(words.begin(), "call");
    const Finished run = test_support::run(executable(std::move(words)));
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  // Books written by hand (or by another tool): one account a line, in kHandOrder, opened as
  // the books in use.
  void open_hand_ordered_books() {
    std::string text =
        "{\n  \"id\": \"0b7e3c1a-52f4-4d8e-9a61-3f0c2d9e8b17\",\n  \"name\": \"Household\",\n"
        "  \"version\": \"0.0.3\",\n  \"accounts\": {\n";
    for (std::size_t i = 0; i < kHandOrder.size(); ++i) {
      const auto& [name, id] = kHandOrder[i];
      const char* type = i % 2 == 0 ? "Asset" : "Expense";
      text += "    \"" + id + "\": {\"id\": \"" + id + "\", \"name\": \"" + name +
              "\", \"account_type\": \"" + type +
              "\", \"balance\": \"0\", \"starting_balance\": \"0\"}" +
              (i + 1 < kHandOrder.size() ? ",\n" : "\n");
    }
    text +=
        "  },\n  \"scheduler\": {\"schedules\": [], \"end_date\": \"null\"},\n"
        "  \"transactions\": [],\n  \"settings\": {\"require_double_entry\": false}\n}\n";
    write_file(books_file(), text);
    call_ok({"load_file", R"({"path":")" + books_file().string() + R"("})"});
  }

  fs::path books_file() const { return home() / "Household.json"; }

  // The accounts' names in the order the file holds them (each id is followed by ':' only
  // where it is the account's key).
  std::vector<std::string> order_in_file() {
    const std::string text = read_file(books_file());
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& account : accounts_now()) {
      const auto at = text.find('"' + account.id.to_string() + "\":");
      EXPECT_NE(at, std::string::npos) << account.name;
      found.emplace_back(at, account.name);
    }
    std::ranges::sort(found);
    std::vector<std::string> names;
    for (auto& [at, name] : found) names.push_back(std::move(name));
    return names;
  }

  // The file's accounts member, as written.
  std::string accounts_text() {
    const std::string text = read_file(books_file());
    const auto from = text.find("\"accounts\":");
    const auto to = text.find("\"scheduler\":", from);
    EXPECT_NE(to, std::string::npos) << text;
    return text.substr(from, to - from);
  }

  std::vector<ledger::Account> accounts_now() {
    auto list = ledger::from_json<std::vector<ledger::Account>>(call_ok({"accounts"}));
    EXPECT_TRUE(list.has_value()) << list.error();
    return list.value_or(std::vector<ledger::Account>{});
  }

  void add_account(const std::string& name) {
    EXPECT_EQ(call_ok({"add_account", R"({"account":{"name":")" + name +
                                          R"(","account_type":"Asset","starting_balance":"0"}})"}),
              "null\n");
  }

  static std::vector<std::string> hand_names() {
    std::vector<std::string> names;
    for (const auto& [name, id] : kHandOrder) names.push_back(name);
    return names;
  }
};

TEST_F(AccountOrderTest, AddingAnAccountLeavesEveryOtherWhereItWas) {
  open_hand_ordered_books();
  add_account("T");
  auto expected = hand_names();
  expected.push_back("T");
  EXPECT_EQ(order_in_file(), expected);

  // Byte for byte: the next account is written after the others, which stay as they were.
  std::string before = accounts_text();
  add_account("U");
  const std::string after = accounts_text();
  before.erase(before.find_last_of('}'));
  EXPECT_TRUE(after.starts_with(before + ",")) << before << "\n---\n" << after;
  expected.push_back("U");
  EXPECT_EQ(order_in_file(), expected);
}

TEST_F(AccountOrderTest, AHandOrderedFileKeepsItsOrderThroughSaves) {
  open_hand_ordered_books();
  std::vector<std::string> expected = hand_names();
  const auto id_of = [](const std::string& name) {
    return std::ranges::find(kHandOrder, name, &std::pair<std::string, std::string>::first)->second;
  };
  const struct {
    const char* what;
    std::vector<std::string> words;
  } steps[] = {
      {"a save about something else",
       {"update_settings", R"({"settings":{"require_double_entry":true}})"}},
      {"an account renamed keeps its place",
       {"update_account", R"({"account":{"id":")" + id_of("D") +
                              R"(","name":"D2","account_type":"Expense","balance":"0",)"
                              R"("starting_balance":"5.00"}})"}},
      {"an account deleted takes only itself away",
       {"delete_account", R"({"account":{"id":")" + id_of("A") +
                              R"(","name":"A","account_type":"Asset","balance":"0",)"
                              R"("starting_balance":"0"}})"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    call_ok(step.words);
    if (step.words.front() == "update_account")
      std::ranges::replace(expected, std::string("D"), std::string("D2"));
    if (step.words.front() == "delete_account") std::erase(expected, std::string("A"));
    EXPECT_EQ(order_in_file(), expected);
  }
}

}  // namespace
}  // namespace quorvale::testing
