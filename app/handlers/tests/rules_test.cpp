// Import rule commands: the list in the user's order, each change saved, refusals that change
// nothing, and books that end with no rules keeping the bytes they had before any.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// Exercises the import rule commands by sending them JSON and comparing the answers, the error
// texts and the bytes of household.json. Each test opens new books and creates its accounts first,
// because a rule refers to an account by id, and then builds rule arguments with rule_args. The id
// in the answer of add_rule arrives quoted, so the tests cut the quotes off before passing it to a
// later command. A copy of the file taken beforehand shows whether a command left anything behind.
class RulesCommandsTest : public TempHome {
 protected:
  fs::path books_file() const { return data_dir() / "household.json"; }

  std::vector<ledger::Rule> listed() {
    auto rules = ledger::from_json<std::vector<ledger::Rule>>(ok("rules"));
    // The error is streamed only when the expectation fails, so error() is not called on a good
    // result. The test then goes on with an empty list.
    EXPECT_TRUE(rules.has_value()) << rules.error();
    return rules.value_or(std::vector<ledger::Rule>{});
  }

  // A rule sending descriptions containing `text` to `account`, as the page sends it.
  static std::string rule_args(const std::string& text, const std::string& account,
                               const std::string& id = "00000000-0000-0000-0000-000000000000") {
    // The nil default id suits add_rule, which answers with the id of the new rule; update_rule
    // needs the id of a rule already held. Text and ids are pasted in without escaping, so a quote
    // or backslash in them would break the JSON.
    return R"({"rule":{"id":")" + id + R"(","description_match":"Contains","description_text":")" +
           text + R"(","money_way":"Out","account_id":")" + account + R"("}})";
  }
};

TEST_F(RulesCommandsTest, RulesAreAddedOrderedChangedAndDeleted) {
  new_books();
  ok("add_account",
     R"({"account":{"name":"Groceries","account_type":"Expense","starting_balance":"0"}})");
  ok("add_account",
     R"({"account":{"name":"Fuel","account_type":"Expense","starting_balance":"0"}})");
  const std::string groceries = account("Groceries").id.to_string();
  const std::string fuel = account("Fuel").id.to_string();
  // Taken after the accounts are added and before the first rule, so the comparison at the end
  // sees only what the rules left.
  const std::string before = read_file(books_file());
  EXPECT_EQ(ok("rules"), "[]");

  const std::string first = ok("add_rule", rule_args("safeway", groceries));
  const std::string second = ok("add_rule", rule_args("esso", fuel));
  // 36 characters of id and two quotes make 38. The assertion stops the test here because the
  // substr(1, 36) calls below rely on that shape.
  ASSERT_EQ(first.size(), 38u) << first;  // the new rule's id, quoted
  auto rules = listed();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ('"' + rules[0].id.to_string() + '"', first);
  EXPECT_EQ(rules[0].description_text, "safeway");
  EXPECT_EQ(rules[1].account_id.to_string(), fuel);
  EXPECT_NE(read_file(books_file()).find(R"("rules":[)"), std::string::npos);  // saved

  const std::string first_id = first.substr(1, 36);
  const std::string second_id = second.substr(1, 36);
  // The rules were added as safeway, esso; naming the second id first puts esso at the head.
  ok("reorder_rules", R"({"ids":[")" + second_id + R"(",")" + first_id + R"("]})");
  rules = listed();
  EXPECT_EQ(rules[0].id.to_string(), second_id);

  // The rule keeps its id and its place at the head of the list while its text goes from esso to
  // shell.
  ok("update_rule", rule_args("shell", fuel, second_id));
  EXPECT_EQ(listed()[0].description_text, "shell");

  ok("delete_rule", R"({"id":")" + second_id + R"("})");
  ok("delete_rule", R"({"id":")" + first_id + R"("})");
  EXPECT_EQ(ok("rules"), "[]");
  EXPECT_EQ(read_file(books_file()), before);  // no trace of them
}

TEST_F(RulesCommandsTest, RefusalsChangeNothing) {
  new_books();
  ok("add_account",
     R"({"account":{"name":"Groceries","account_type":"Expense","starting_balance":"0"}})");
  const std::string groceries = account("Groceries").id.to_string();
  const std::string id = ok("add_rule", rule_args("safeway", groceries)).substr(1, 36);
  const std::string saved = read_file(books_file());
  // Well formed as an id but held by no account or rule here, so the refusal comes from looking it
  // up and not from parsing it.
  const std::string nowhere = "00000000-0000-0000-0000-0000000000ff";
  // Each case has one thing wrong. The unknown id is the account in add_rule but the rule in
  // update_rule, which names a real account. The two reorder lists miss the single rule in both
  // ways: the empty one leaves it out, the other names it twice.
  const struct {
    const char* command;
    std::string args;
    std::string error;
  } cases[] = {
      {"add_rule", rule_args("x", nowhere), "Account " + nowhere + " not found."},
      {"update_rule", rule_args("x", groceries, nowhere), "Rule " + nowhere + " not found."},
      {"delete_rule", R"({"id":")" + nowhere + R"("})", "Rule " + nowhere + " not found."},
      {"reorder_rules", R"({"ids":[]})", "The order must name each of the books' rules once."},
      {"reorder_rules", R"({"ids":[")" + id + R"(",")" + id + R"("]})",
       "The order must name each of the books' rules once."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_NE(fails(c.command, c.args).find(c.error), std::string::npos);
    // Compared after each case, so a refusal that still wrote to the file is traced to its
    // command.
    EXPECT_EQ(read_file(books_file()), saved);
  }
}

TEST_F(RulesCommandsTest, AnAccountARuleNamesIsKeptUntilTheRuleGoes) {
  new_books();
  const std::string groceries = add_account("Groceries", "Expense").id.to_string();
  const std::string rule = ok("add_rule", rule_args("safeway", groceries)).substr(1, 36);
  // The same argument is sent before and after the rule is deleted, so the rule alone explains why
  // the first attempt is refused.
  const std::string refused =
      R"({"account":{"id":")" + groceries +
      R"(","name":"Groceries","account_type":"Expense","balance":"0","starting_balance":"0"}})";
  EXPECT_EQ(fails("delete_account", refused),
            "Account " + groceries + " can not be deleted as 1 import rule uses it.");
  EXPECT_EQ(accounts().size(), 1u);

  ok("delete_rule", R"({"id":")" + rule + R"("})");
  ok("delete_account", refused);
  EXPECT_TRUE(accounts().empty());
}

TEST_F(RulesCommandsTest, MatchesAndUncategorisedAreCountedInTheBooks) {
  new_books();
  const std::string bank = add_account("Bank", "Asset").id.to_string();
  const std::string groceries = add_account("Groceries", "Expense").id.to_string();
  const std::string fuel = add_account("Fuel", "Expense").id.to_string();
  EXPECT_EQ(ok("rule_matches"), "[]");
  // Without an Uncategorised account the answer is null, not a count of 0.
  EXPECT_EQ(ok("uncategorised"), "null");

  // Money out of the bank, each transaction described alike on both sides.
  const auto spend = [&](const std::string& to, const std::string& description) {
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    const auto entry = [&](const std::string& account, const char* side) {
      return R"({"id":")" + nil + R"(","transaction_id":")" + nil +
             R"(","date":"2026-03-01","description":")" + description + R"(","account_id":")" +
             account + R"(","entry_type":")" + side + R"(","amount":"20.00"})";
    };
    ok("add_transaction", R"({"transaction":{"id":")" + nil +
                              R"(","status":"Recorded","entries":[)" + entry(to, "Debit") + "," +
                              entry(bank, "Credit") + "]}}");
  };
  spend(groceries, "SAFEWAY #1552");
  spend(groceries, "Safeway fuel");
  spend(fuel, "ESSO 0412");
  const std::string safeway = ok("add_rule", rule_args("safeway", groceries)).substr(1, 36);
  const std::string esso = ok("add_rule", rule_args("esso", fuel)).substr(1, 36);
  // The lower-case safeway matches both SAFEWAY #1552 and Safeway fuel, so case is ignored. Both
  // entries of a transaction carry the description, yet the count is 2 and not 4.
  EXPECT_EQ(ok("rule_matches"), R"([{"rule_id":")" + safeway + R"(","count":2},{"rule_id":")" +
                                    esso + R"(","count":1}])");

  // Adding this account turns the null answer into a count, which starts at 0 because the three
  // purchases so far went to other categories.
  const std::string uncategorised = add_account("Uncategorised", "Expense").id.to_string();
  EXPECT_EQ(ok("uncategorised"), R"({"account_id":")" + uncategorised + R"(","count":0})");
  spend(uncategorised, "MYSTERY SHOP");
  EXPECT_EQ(ok("uncategorised"), R"({"account_id":")" + uncategorised + R"(","count":1})");
}

}  // namespace
}  // namespace quorvale::testing
