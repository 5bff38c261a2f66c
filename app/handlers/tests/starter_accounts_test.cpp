// The starter set of accounts: offered as records the creating commands take back, created with
// new books in their first write, and added to open books as one change that one undo takes back.
#include "handlers/starter_accounts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

using ledger::AccountType;

class StarterAccountsTest : public TempHome {
 protected:
  // name -> type of every account the open books hold.
  std::map<std::string, AccountType> held() {
    std::map<std::string, AccountType> out;
    for (const auto& [id, account] : repo().books.accounts)
      out[account.name] = account.account_type;
    return out;
  }

  static std::string chosen(std::initializer_list<const char*> names) {
    std::string list = "[";
    for (const auto& account : handlers::starter_accounts::starter_set()) {
      if (std::ranges::find(names, std::string_view(account.name)) == names.end()) continue;
      if (list.size() > 1) list += ",";
      list += R"({"name":")" + std::string(account.name) + R"(","account_type":")" +
              std::string(ledger::name_of(account.account_type)) + R"(","starting_balance":"0"})";
    }
    return list + "]";
  }
};

// A wrong type would put the money on the wrong side of every register line.
TEST(StarterSetTest, EachAccountHasItsAccountingType) {
  const struct {
    const char* name;
    AccountType type;
  } cases[] = {
      {"Checking", AccountType::Asset},
      {"Savings", AccountType::Asset},
      {"Cash", AccountType::Asset},
      {"Credit card", AccountType::Liability},
      {"Salary", AccountType::Revenue},
      {"Groceries", AccountType::Expense},
      {"Rent or mortgage", AccountType::Expense},
      {"Utilities", AccountType::Expense},
      {"Transport", AccountType::Expense},
      {"Eating out", AccountType::Expense},
      {"Health", AccountType::Expense},
      {"Insurance", AccountType::Expense},
      {"Entertainment", AccountType::Expense},
      {"Opening balances", AccountType::Equity},
  };
  const auto set = handlers::starter_accounts::starter_set();
  ASSERT_EQ(set.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = std::ranges::find(set, std::string_view(c.name),
                                         &handlers::starter_accounts::StarterAccount::name);
    ASSERT_NE(found, set.end());
    EXPECT_EQ(found->account_type, c.type);
  }
}

// What `starter_accounts` answers is accepted as it is by `add_accounts`: the whole set arrives.
TEST_F(StarterAccountsTest, TheOfferedSetIsWhatTheCommandsTake) {
  start();
  ok("new_file", R"({"name":"Plain"})");
  const std::string offered = ok("starter_accounts");
  EXPECT_EQ(ok("add_accounts", R"({"accounts":)" + offered + "}"), "null");
  EXPECT_EQ(held().size(), handlers::starter_accounts::starter_set().size());
  EXPECT_EQ(held().at("Credit card"), AccountType::Liability);
  for (const auto& [id, account] : repo().books.accounts) {
    EXPECT_EQ(account.balance.to_string(), "0") << account.name;
    EXPECT_EQ(account.starting_balance.to_string(), "0") << account.name;
  }
}

// Only the ticked accounts are created, already in the file that new_file writes; unticking
// all ("None") gives empty books as before.
TEST_F(StarterAccountsTest, NewBooksHoldOnlyTheChosenAccounts) {
  start();
  const struct {
    const char* books;
    std::string accounts;  // the argument, or empty for none given
    std::vector<std::string> expected;
  } cases[] = {
      {"Household",
       chosen({"Checking", "Salary", "Groceries"}),
       {"Checking", "Groceries", "Salary"}},
      {"Nothing ticked", "[]", {}},
      {"Without the argument", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.books);
    const std::string args = R"({"name":")" + std::string(c.books) + "\"" +
                             (c.accounts.empty() ? std::string() : R"(,"accounts":)" + c.accounts) +
                             "}";
    const std::string answer = ok("new_file", args);
    std::vector<std::string> names;
    for (const auto& [name, type] : held()) names.push_back(name);
    EXPECT_EQ(names, c.expected);
    // The answer is the new books' account list, and the file already holds them.
    const auto listed = ledger::from_json<std::vector<ledger::Account>>(answer);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), c.expected.size());
    const auto file = ledger::from_json<ledger::Books>(read_file(repo().config.last_file.path));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->accounts.size(), c.expected.size());
    // Creating books is no change to take back.
    EXPECT_EQ(fails("undo").rfind("Nothing to undo", 0), 0u);
  }
}

TEST_F(StarterAccountsTest, AddingSeveralIsOneUndoStep) {
  start();
  ok("new_file", R"({"name":"Steps"})");
  ok("add_account", R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"5"}})");
  ok("add_accounts", R"({"accounts":)" + chosen({"Cash", "Rent or mortgage", "Health"}) + "}");
  EXPECT_EQ(held().size(), 4u);
  EXPECT_NE(ok("undo_state").find("Accounts added"), std::string::npos);
  ok("undo");
  EXPECT_EQ(held(), (std::map<std::string, AccountType>{{"Bank", AccountType::Asset}}));
  ok("redo");
  EXPECT_EQ(held().size(), 4u);
}

// Offering the set again never doubles an account; an account of the same name but another
// type is a different account and is added.
TEST_F(StarterAccountsTest, AccountsHeldAlreadyAreLeftOut) {
  start();
  ok("new_file", R"({"name":"Again","accounts":)" + chosen({"Cash", "Health"}) + "}");
  const struct {
    const char* why;
    std::string accounts;
    std::string failure;  // empty when it succeeds
    std::size_t held_after;
  } cases[] = {
      {"all held already", chosen({"Cash", "Health"}), "These accounts are in the books already",
       2},
      {"an empty list", "[]", "No accounts were chosen to add", 2},
      {"one new beside one held", chosen({"Cash", "Savings"}), "", 3},
      {"same name, other type",
       R"([{"name":"Cash","account_type":"Expense","starting_balance":"0"}])", "", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string file_before = read_file(repo().config.last_file.path);
    const std::string args = R"({"accounts":)" + c.accounts + "}";
    if (c.failure.empty()) {
      ok("add_accounts", args);
    } else {
      EXPECT_EQ(fails("add_accounts", args), c.failure);
      EXPECT_EQ(read_file(repo().config.last_file.path), file_before);
    }
    EXPECT_EQ(repo().books.accounts.size(), c.held_after);
  }
}

TEST_F(StarterAccountsTest, ABadElementRefusesTheWholeList) {
  start();
  ok("new_file", R"({"name":"Strict"})");
  const struct {
    std::string accounts;
    std::string error;
  } cases[] = {
      {R"([{"name":"Cash","account_type":"Asset","starting_balance":"0"},{"name":"X","account_type":"asset","starting_balance":"0"}])",
       "unknown variant `asset`"},
      {R"([{"name":"Cash","account_type":"Asset"}])", "missing field `starting_balance`"},
      {R"({"name":"Cash"})", "invalid type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accounts);
    EXPECT_NE(fails("add_accounts", R"({"accounts":)" + c.accounts + "}").find(c.error),
              std::string::npos);
    EXPECT_NE(fails("new_file", R"({"name":"Never","accounts":)" + c.accounts + "}").find(c.error),
              std::string::npos);
    EXPECT_TRUE(held().empty());
    EXPECT_FALSE(fs::exists(data_dir() / "never.json"));
  }
}

}  // namespace
}  // namespace quorvale::testing
