// How many transactions each rule would match, the books' entries judged as statement rows,
// and how many wait in "Uncategorised".
#include "statements/rule_counts.hpp"

#include <gtest/gtest.h>

#include "statements/rules.hpp"
#include "statements/tests/import_fixtures.hpp"

namespace quorvale::statements {
namespace {

using namespace fixtures;

// A shop paid from the bank, fuel on the card, pay into the bank, the card paid from the bank
// (a row on both statements) and a staff meal booked between two categories (on no statement).
ledger::Books books_with_history() {
  // The base accounts come from the shared fixture. Each `moved` line names the account the money
  // leaves, then the one it reaches. "Safeway" appears in 1, 4 and 5 on purpose: a plain payment,
  // a transfer with two statement rows, and a transaction with none.
  ledger::Books books = household();
  books.transactions = {
      moved(1, "2026-01-05", "61.04", kBank, kGroceries, "SAFEWAY #1552"),
      moved(2, "2026-01-06", "40.00", kCard, kFuel, "ESSO 0412"),
      moved(3, "2026-01-28", "2500.00", kSalary, kBank, "ACME PAYROLL"),
      moved(4, "2026-01-30", "300.00", kBank, kCard, "Card payment Safeway card"),
      moved(5, "2026-01-31", "10.00", kSalary, kDining, "Safeway staff meal"),
  };
  return books;
}

// Builds a rule that matches everything unless `change` adds a condition. The change is applied
// last, so it can also replace the id or the account set here.
ledger::Rule rule_with(std::uint8_t n, auto change) {
  ledger::Rule rule;
  rule.id = id(n);
  rule.account_id = id(kGroceries);
  change(rule);
  return rule;
}

TEST(RuleCounts, EachRuleCountsTheTransactionsItWouldMatch) {
  using ledger::MoneyWay;
  using ledger::TextMatch;
  // The counts follow from the history. A minimum of 300 takes 2500.00 and 300.00, as the limit is
  // included. A maximum of 61.04 takes 61.04 and 40.00 but not the 10.00 meal, which is on no
  // statement. The card's statement holds the fuel and the transfer, so its rule counts 2.
  const struct {
    const char* what;
    ledger::Rule rule;
    std::size_t count;
  } cases[] = {
      {"no condition: every transaction on a statement", rule_with(70, [](auto&) {}), 4},
      {"contains, the transfer counted once though both its rows match",
       rule_with(71,
                 [](auto& r) {
                   r.description_match = TextMatch::Contains;
                   r.description_text = "  SAFEWAY ";
                 }),
       2},
      {"money out: a credit to the bank or the card",
       rule_with(72,
                 [](auto& r) {
                   r.description_match = TextMatch::Contains;
                   r.description_text = "safeway";
                   r.money_way = MoneyWay::Out;
                 }),
       2},
      {"money in: the card's side of the transfer",
       rule_with(73,
                 [](auto& r) {
                   r.description_match = TextMatch::Contains;
                   r.description_text = "safeway";
                   r.money_way = MoneyWay::In;
                 }),
       1},
      {"the statement's account",
       rule_with(74, [](auto& r) { r.statement_account_id = id(kCard); }), 2},
      {"at least", rule_with(75, [](auto& r) { r.amount_min = money("300"); }), 2},
      {"at most", rule_with(76, [](auto& r) { r.amount_max = money("61.04"); }), 2},
      {"starts with",
       rule_with(77,
                 [](auto& r) {
                   r.description_match = TextMatch::StartsWith;
                   r.description_text = "esso";
                 }),
       1},
      {"equals",
       rule_with(78,
                 [](auto& r) {
                   r.description_match = TextMatch::Equals;
                   r.description_text = "acme payroll";
                 }),
       1},
      {"equals needs the whole text",
       rule_with(79,
                 [](auto& r) {
                   r.description_match = TextMatch::Equals;
                   r.description_text = "acme";
                 }),
       0},
  };
  ledger::Books books = books_with_history();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One rule at a time replaces the last, so each count rests on that rule alone.
    books.rules = {c.rule};
    const auto counts = count_rule_matches(books);
    // Guards the reads of the first element below; a rule that matches nothing still gets its
    // line, with a count of 0.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].rule_id, c.rule.id);
    EXPECT_EQ(counts[0].count, c.count);
  }

  // Each rule is counted on its own, in the user's order: an earlier rule takes nothing away.
  books.rules = {cases[0].rule, cases[1].rule, cases[3].rule};
  const auto counts = count_rule_matches(books);
  ASSERT_EQ(counts.size(), 3u);
  // The first rule has no condition and matches all four statement transactions, yet the next two
  // keep the counts they had alone, 2 and 1. The transfer is counted under all three.
  EXPECT_EQ(counts[0].count, 4u);
  EXPECT_EQ(counts[1].rule_id, id(71));
  EXPECT_EQ(counts[1].count, 2u);
  EXPECT_EQ(counts[2].count, 1u);
}

// A transaction counts once however many of its entries are in the account.
TEST(RuleCounts, UncategorisedCountsTransactionsNotEntries) {
  ledger::Books books = books_with_history();
  // No result at all means the account does not exist yet, which callers must tell apart from an
  // account that exists with a count of 0.
  EXPECT_FALSE(count_uncategorised(books).has_value());

  // Creates the account under the id given, which is why the transactions below can refer to it as
  // 60.
  const ledger::Uuid uncategorised = uncategorised_account(books, id(60));
  auto found = count_uncategorised(books);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->account_id, uncategorised);
  EXPECT_EQ(found->count, 0u);

  books.transactions.push_back(moved(6, "2026-02-01", "12.00", kBank, 60, "MYSTERY SHOP"));
  // Both entries are in the account, so counting entries would give 3 for these two transactions
  // where 2 is expected.
  books.transactions.push_back(moved(7, "2026-02-02", "5.00", 60, 60, "Moved within"));
  found = count_uncategorised(books);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->count, 2u);
}

}  // namespace
}  // namespace quorvale::statements
