#include "ledger/account_table.hpp"

#include <gtest/gtest.h>

#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

std::vector<std::string> names_in_order(const AccountTable& table) {
  std::vector<std::string> names;
  for (const auto& [id, account] : table) names.push_back(account.name);
  return names;
}

// Ids chosen so that neither their numbers nor the names give the order the table keeps.
AccountTable seven() {
  AccountTable table;
  for (const auto& [n, name] : std::vector<std::pair<std::uint8_t, std::string>>{
           {9, "F"}, {2, "B"}, {7, "G"}, {4, "D"}, {1, "A"}, {8, "H"}, {3, "C"}}) {
    table.insert_or_assign(id(n), account(n, name, AccountType::Asset));
  }
  return table;
}

TEST(AccountTableTest, KeepsTheOrderOfAddingThroughChanges) {
  const struct {
    const char* what;
    void (*change)(AccountTable&);
    std::vector<std::string> order;
  } cases[] = {
      {"as added", [](AccountTable&) {}, {"F", "B", "G", "D", "A", "H", "C"}},
      {"a new one goes last",
       [](AccountTable& t) { t.insert_or_assign(id(5), account(5, "T", AccountType::Asset)); },
       {"F", "B", "G", "D", "A", "H", "C", "T"}},
      {"a replaced one keeps its place",
       [](AccountTable& t) { t.insert_or_assign(id(4), account(4, "D2", AccountType::Expense)); },
       {"F", "B", "G", "D2", "A", "H", "C"}},
      {"emplace leaves a known id as it is",
       [](AccountTable& t) { EXPECT_FALSE(t.emplace(id(4), account(4, "X", AccountType::Asset))); },
       {"F", "B", "G", "D", "A", "H", "C"}},
      {"an erased one takes only itself away",
       [](AccountTable& t) { t.erase(t.find(id(7))); },
       {"F", "B", "D", "A", "H", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AccountTable table = seven();
    c.change(table);
    EXPECT_EQ(names_in_order(table), c.order);
    // Every id still finds its own account after the rows moved.
    for (const auto& [row_id, row] : table) {
      ASSERT_TRUE(table.contains(row_id));
      EXPECT_EQ(table.find(row_id)->second.name, row.name);
      EXPECT_EQ(table.at(row_id).id, row_id);
    }
  }
}

TEST(AccountTableTest, ErasingKeepsTheRestFindable) {
  AccountTable table = seven();
  table.erase(table.find(id(9)));  // the first: every row after it moves
  table.erase(table.find(id(3)));  // the last
  EXPECT_EQ(names_in_order(table), (std::vector<std::string>{"B", "G", "D", "A", "H"}));
  EXPECT_FALSE(table.contains(id(9)));
  EXPECT_EQ(table.find(id(3)), table.end());
  EXPECT_EQ(table.find(id(8))->second.name, "H");
  table.insert_or_assign(id(9), account(9, "F", AccountType::Asset));
  EXPECT_EQ(names_in_order(table), (std::vector<std::string>{"B", "G", "D", "A", "H", "F"}));
}

// Equal books hold the same accounts; the order is how they are written, not what they hold.
TEST(AccountTableTest, EqualityIgnoresOrderButNotContent) {
  AccountTable a;
  a.insert_or_assign(id(1), account(1, "A", AccountType::Asset));
  a.insert_or_assign(id(2), account(2, "B", AccountType::Asset));
  AccountTable b;
  b.insert_or_assign(id(2), account(2, "B", AccountType::Asset));
  b.insert_or_assign(id(1), account(1, "A", AccountType::Asset));
  EXPECT_EQ(a, b);
  b.insert_or_assign(id(1), account(1, "A2", AccountType::Asset));
  EXPECT_NE(a, b);
  b.erase(b.find(id(1)));
  EXPECT_NE(a, b);
}

// A books file read and written again holds its accounts in the order it had.
TEST(AccountTableTest, ReadingAndWritingKeepTheFileOrder) {
  Books books = Books::build_empty("Home");
  books.accounts = seven();
  const std::string text = to_json(books);
  const auto back = from_json<Books>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(names_in_order(back->accounts), names_in_order(books.accounts));
  EXPECT_EQ(to_json(*back), text);
}

}  // namespace
}  // namespace ledger
