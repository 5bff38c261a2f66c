// The account proposed for each imported row: the first matching rule, else the payee's
// usual account as a guess, else Uncategorised; and the texts those compare.
#include "statements/rules.hpp"

#include <gtest/gtest.h>

#include "statements/payee_key.hpp"
#include "statements/tests/import_fixtures.hpp"

namespace quorvale::statements {
namespace {

using namespace fixtures;

// The key is what remains when the changing parts are gone, so visits to one payee compare equal.
// A word such as 4000XXXX3333 goes completely, letters included, and a hyphen separates words:
// "Corner-Cafe" becomes "corner cafe". A text of digits alone leaves an empty key.
TEST(PayeeKey, DatesCardAndStoreNumbersAndPunctuationAreLeftOut) {
  const struct {
    const char* description;
    const char* key;
  } cases[] = {
      {"SAFEWAY #1552", "safeway"},
      {"Safeway 61.04", "safeway"},
      {"CARD 4000XXXX3333 ESSO 02/05", "card esso"},
      {"Esso 2026-02-05 ref 889812", "esso ref"},
      {"  Corner-Cafe,  London ", "corner cafe london"},
      {"12345", ""},
      {"Caf\xC3\xA9 Noir", "caf\xC3\xA9 noir"},  // letters beyond ASCII stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(payee_key(c.description), c.key);
  }
  // The shorter key has to match leading whole words of the longer one, so a branch or product
  // name after the payee does no harm.
  EXPECT_TRUE(same_payee("safeway", "safeway fuel"));
  EXPECT_FALSE(same_payee("safe", "safeway"));  // whole words only
  // Empty keys must not match each other, or all descriptions made only of numbers would pass for
  // one payee.
  EXPECT_FALSE(same_payee("", ""));
  // Folding only evens out case and blanks, tabs included. The number stays, unlike in a payee
  // key, so rules can still match on it.
  EXPECT_EQ(folded_text("  Safeway   STORE\t1 "), "safeway store 1");
}

// Each case sets one kind of condition on a rule that otherwise matches everything, so a wrong
// answer points at that condition.
TEST(Rules, EachConditionDecidesOnItsOwn) {
  ledger::Rule base;
  base.account_id = id(kGroceries);
  // Works on a copy of `base`, so no case can leave a condition behind for the next.
  const auto with = [&](auto change) {
    ledger::Rule rule = base;
    change(rule);
    return rule;
  };
  // The untidy blanks and capitals are deliberate: the text rules must compare the folded form,
  // "safeway #1552". The minus sign makes it money out.
  const StatementRow shop = row("2026-02-05", "-61.04", "  SAFEWAY   #1552 ");
  // Amount limits are compared with the size, not the signed amount, and both ends count: 61.04 is
  // inside 50 to 61.04, while a minimum of 61.05 or a maximum of 61.03 misses by one cent.
  const struct {
    const char* what;
    ledger::Rule rule;
    ledger::Uuid account;
    bool matches;
  } cases[] = {
      {"no condition", base, id(kBank), true},
      {"contains, case and blanks aside", with([](auto& r) {
         r.description_match = ledger::TextMatch::Contains;
         r.description_text = "safeway #1552";
       }),
       id(kBank), true},
      {"starts with", with([](auto& r) {
         r.description_match = ledger::TextMatch::StartsWith;
         r.description_text = "Safeway";
       }),
       id(kBank), true},
      {"starts with, elsewhere", with([](auto& r) {
         r.description_match = ledger::TextMatch::StartsWith;
         r.description_text = "#1552";
       }),
       id(kBank), false},
      {"equals", with([](auto& r) {
         r.description_match = ledger::TextMatch::Equals;
         r.description_text = "safeway #1552";
       }),
       id(kBank), true},
      {"equals, a part", with([](auto& r) {
         r.description_match = ledger::TextMatch::Equals;
         r.description_text = "safeway";
       }),
       id(kBank), false},
      {"range holds the size", with([](auto& r) {
         r.amount_min = money("50");
         r.amount_max = money("61.04");
       }),
       id(kBank), true},
      {"below the range", with([](auto& r) { r.amount_min = money("61.05"); }), id(kBank), false},
      {"above the range", with([](auto& r) { r.amount_max = money("61.03"); }), id(kBank), false},
      {"money out", with([](auto& r) { r.money_way = ledger::MoneyWay::Out; }), id(kBank), true},
      {"money in", with([](auto& r) { r.money_way = ledger::MoneyWay::In; }), id(kBank), false},
      {"its statement account", with([](auto& r) { r.statement_account_id = id(kBank); }),
       id(kBank), true},
      {"another statement account", with([](auto& r) { r.statement_account_id = id(kBank); }),
       id(kCard), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The statement's account is passed beside the row, and only rules that name a statement
    // account depend on it.
    EXPECT_EQ(rule_matches(c.rule, shop, c.account), c.matches);
  }
}

TEST(Rules, ProposalsComeFromRulesThenHistoryThenUncategorised) {
  ledger::Books books = household();
  // All three descriptions reduce to the key "tesco stores", despite the differing numbers and the
  // added date, so they count as one payee: Groceries twice, Dining once.
  books.transactions = {
      moved(10, "2026-01-05", "55.00", kBank, kGroceries, "TESCO STORES 2231"),
      moved(11, "2026-01-12", "12.00", kBank, kDining, "Tesco Stores 0105"),
      moved(12, "2026-01-19", "48.00", kBank, kGroceries, "TESCO STORES 2231 19/01"),
  };
  ledger::Rule fuel;
  fuel.id = id(50);
  fuel.description_match = ledger::TextMatch::Contains;
  fuel.description_text = "esso";
  fuel.account_id = id(kFuel);
  fuel.clean_description = "Esso fuel";
  // A copy, so it has the same text condition as `fuel`. Only the order of the two can decide
  // which one an Esso row gets.
  ledger::Rule big_esso = fuel;  // comes second: never reached for Esso rows
  big_esso.id = id(51);
  big_esso.account_id = id(kDining);
  books.rules = {fuel, big_esso};

  // One row for each source in turn: a rule, the history, and neither.
  const std::vector<StatementRow> rows = {
      row("2026-02-01", "-30.00", "ESSO 4411 02/01"),
      row("2026-02-02", "-20.00", "TESCO STORES 9999"),
      row("2026-02-03", "-9.99", "New bakery"),
  };
  auto proposals = propose_accounts(books, rows, id(kBank));
  ASSERT_EQ(proposals.size(), 3u);
  EXPECT_EQ(proposals[0].source, ProposalSource::Rule);
  EXPECT_EQ(proposals[0].account_id, id(kFuel));
  EXPECT_EQ(proposals[0].rule_id, id(50));
  // The rule's clean description replaces the statement's text.
  EXPECT_EQ(proposals[0].description, "Esso fuel");
  EXPECT_EQ(proposals[1].source, ProposalSource::Guess);
  EXPECT_EQ(proposals[1].account_id, id(kGroceries));  // used twice, Dining once
  // A guess proposes an account only; the description stays as the statement had it.
  EXPECT_EQ(proposals[1].description, "TESCO STORES 9999");
  EXPECT_EQ(proposals[2].source, ProposalSource::Uncategorised);
  EXPECT_FALSE(proposals[2].account_id.has_value());  // made on first need

  // The user's order decides: the second rule first now.
  std::swap(books.rules[0], books.rules[1]);
  const ledger::Uuid made = uncategorised_account(books, id(60));
  EXPECT_EQ(made, id(60));
  // Once the account exists, the id offered is ignored and the existing one is returned, so
  // callers can ask each time without making a second.
  EXPECT_EQ(uncategorised_account(books, id(61)), id(60));  // made once
  EXPECT_EQ(books.accounts.at(id(60)).name, "Uncategorised");
  // Proposals are worked out from the books as they stand, so they have to be made again after the
  // rules or accounts change.
  proposals = propose_accounts(books, rows, id(kBank));
  EXPECT_EQ(proposals[0].account_id, id(kDining));
  // The bakery row is still uncategorised, but now that the account exists the proposal can carry
  // its id.
  EXPECT_EQ(proposals[2].account_id, id(60));
}

// Learning looks at what the statement side paid whom: never proposes the statement's own
// account, never learns from Uncategorised, and a tie goes to the latest use.
TEST(Rules, TheGuessIsThePayeesUsualOtherAccount) {
  ledger::Books books = household();
  const ledger::Uuid uncategorised = uncategorised_account(books, id(60));
  // Shell has one use each for Fuel and Dining and two for Uncategorised. If Uncategorised were
  // learned from, it would win 2 to 1 and keep the payee there for good.
  books.transactions = {
      moved(10, "2026-01-05", "20.00", kCard, kFuel, "Shell"),
      moved(11, "2026-01-06", "20.00", kBank, kDining, "Shell"),
      moved(12, "2026-01-07", "20.00", kBank, 60, "Shell"),
      moved(13, "2026-01-08", "20.00", kBank, 60, "Shell"),
      moved(14, "2026-01-09", "300.00", kBank, kCard, "Card payment"),
  };
  const PayeeHistory history = PayeeHistory::learn(books);
  // The tie is between Fuel on 5 January and Dining on 6 January. Fuel was paid from the card, so
  // uses on other statements count for the bank's as well.
  EXPECT_EQ(history.account_for("SHELL 0042", id(kBank)), id(kDining));  // the latest of a tie
  EXPECT_NE(history.account_for("SHELL 0042", id(kBank)), uncategorised);
  // A transfer is learned from both ends, so the same payee gives the card on the bank's statement
  // and the bank on the card's. Proposing the statement's own account would book money from an
  // account to itself.
  EXPECT_EQ(history.account_for("Card payment", id(kBank)), id(kCard));
  EXPECT_EQ(history.account_for("Card payment", id(kCard)), id(kBank));
  // An unknown payee gives no account, which leaves the choice of Uncategorised to the caller.
  EXPECT_FALSE(history.account_for("Someone new", id(kBank)).has_value());
}

}  // namespace
}  // namespace quorvale::statements
