// What statement imports keep in the books file: a transaction's FITID and the import rules,
// both written only when present, so books that use neither keep their exact bytes.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// The books text is cut in three where an optional member may go. This first piece stops just
// inside the transactions array, so it parses only once the other two pieces and the closing
// braces have been added.
constexpr std::string_view kHead =
    R"({"id":"00000000-0000-0000-0000-000000000009","name":"Home","version":"0.0.3",)"
    R"("accounts":{"00000000-0000-0000-0000-000000000001":{"id":"00000000-0000-0000-0000-000000000001",)"
    R"("name":"Bank","account_type":"Asset","balance":"0","starting_balance":"100.00"}},)"
    R"("scheduler":{"schedules":[],"end_date":"null"},"transactions":[)";
// The transaction's own closing brace is left off, so that a fitid member can follow schedule_id
// as the last member.
constexpr std::string_view kTransaction =
    R"({"id":"00000000-0000-0000-0000-000000000003","entries":[{"id":)"
    R"("00000000-0000-0000-0000-000000000002","transaction_id":"00000000-0000-0000-0000-000000000003",)"
    R"("date":"2026-02-05","description":"SAFEWAY #1552","account_id":)"
    R"("00000000-0000-0000-0000-000000000001","entry_type":"Credit","amount":"61.04",)"
    R"("balance":null}],"status":"Recorded","schedule_id":null)";
// Opens with the bracket that closes the transactions array of kHead and leaves the books object
// open, so that a rules member can follow settings.
constexpr std::string_view kSettings = R"(],"settings":{"require_double_entry":false})";

// Each argument is either empty or a whole member with its leading comma, such as
// ,"fitid":"A1001". The braces added here close the transaction and then the books, so an argument
// must not bring its own.
std::string books_text(std::string_view fitid_member, std::string_view rules_member) {
  return std::string(kHead) + std::string(kTransaction) + std::string(fitid_member) + "}" +
         std::string(kSettings) + std::string(rules_member) + "}";
}

TEST(ImportMembers, BooksWithoutThemKeepTheirExactBytes) {
  const std::string plain = books_text("", "");
  const auto books = from_json<Books>(plain);
  ASSERT_TRUE(books.has_value()) << books.error();
  EXPECT_FALSE(books->transactions.front().fitid.has_value());
  EXPECT_TRUE(books->rules.empty());
  // Comparing the text, not the values, is what would catch a writer that puts out a null fitid or
  // an empty rules array.
  EXPECT_EQ(to_json(*books), plain);
}

TEST(ImportMembers, FitidAndRulesRoundTripAndLeaveNoTraceOnceRemoved) {
  // The raw string holds a backslash before the inner quote, so the value read is A"1001 and the
  // writer has to escape it again.
  const std::string_view fitid = R"(,"fitid":"A\"1001")";
  const std::string_view rules =
      R"(,"rules":[{"id":"00000000-0000-0000-0000-000000000010","description_match":"Contains",)"
      R"("description_text":"safeway","amount_min":"1.00","amount_max":"500","money_way":"Out",)"
      R"("statement_account_id":"00000000-0000-0000-0000-000000000001",)"
      R"("account_id":"00000000-0000-0000-0000-000000000005","clean_description":"Safeway"},)"
      R"({"id":"00000000-0000-0000-0000-000000000011",)"
      R"("account_id":"00000000-0000-0000-0000-000000000006"}])";
  const std::string full = books_text(fitid, rules);
  auto books = from_json<Books>(full);
  ASSERT_TRUE(books.has_value()) << books.error();
  EXPECT_EQ(books->transactions.front().fitid, "A\"1001");
  ASSERT_EQ(books->rules.size(), 2u);
  const Rule& first = books->rules[0];
  EXPECT_EQ(first.description_match, TextMatch::Contains);
  EXPECT_EQ(first.description_text, "safeway");
  EXPECT_EQ(first.amount_min, amount("1.00"));
  EXPECT_EQ(first.amount_max, amount("500"));
  EXPECT_EQ(first.money_way, MoneyWay::Out);
  EXPECT_EQ(first.statement_account_id, id(1));
  EXPECT_EQ(first.account_id, id(5));
  EXPECT_EQ(first.clean_description, "Safeway");
  const Rule& bare = books->rules[1];  // no conditions: matches every row
  EXPECT_FALSE(bare.description_match || bare.amount_min || bare.amount_max || bare.money_way ||
               bare.statement_account_id || bare.clean_description);
  // The second rule has only an id and an account_id, so equal text also shows that unset
  // conditions are left out and not written as null. The amounts keep their scale too: 1.00 stays
  // 1.00 and 500 stays 500.
  EXPECT_EQ(to_json(*books), full);

  // The references first and bare point into this vector and dangle from here on, so checks that
  // use them belong above this line.
  books->rules.clear();
  EXPECT_EQ(to_json(*books), books_text(fitid, ""));
  books->transactions.front().fitid.reset();
  EXPECT_EQ(to_json(*books), books_text("", ""));
}

TEST(ImportMembers, RulesAreCheckedAsTheyAreRead) {
  const struct {
    const char* what;
    const char* rule;
    const char* error;
  } cases[] = {
      {"no action", R"({"id":"00000000-0000-0000-0000-000000000010"})",
       "missing field `account_id`"},
      {"an unknown comparison",
       R"({"id":"00000000-0000-0000-0000-000000000010","description_match":"Like",)"
       R"("account_id":"00000000-0000-0000-0000-000000000005"})",
       "unknown variant `Like`, expected one of `Contains`, `StartsWith`, `Equals`"},
      {"a way that is not one",
       R"({"id":"00000000-0000-0000-0000-000000000010","money_way":"Sideways",)"
       R"("account_id":"00000000-0000-0000-0000-000000000005"})",
       "unknown variant `Sideways`, expected `In` or `Out`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rule = from_json<Rule>(c.rule);
    ASSERT_FALSE(rule.has_value());
    // The expected words are searched for inside the error, so text around them does not fail the
    // case.
    EXPECT_NE(rule.error().find(c.error), std::string::npos) << rule.error();
  }
}

TEST(ImportMembers, AnEditThatDoesNotCarryTheFitidKeepsIt) {
  auto books = from_json<Books>(books_text(R"(,"fitid":"A1001")", ""));
  ASSERT_TRUE(books.has_value()) << books.error();
  // A copy, so the books change only through update_transaction, which is given the transaction
  // with its id unchanged.
  Transaction edited = books->transactions.front();
  edited.entries.front().description = "Safeway";
  // An empty fitid in the edit means "not stated", not "remove it": the stored A1001 must survive
  // while the new description is taken.
  edited.fitid.reset();
  ASSERT_TRUE(update_transaction(*books, edited).has_value());
  EXPECT_EQ(books->transactions.front().entries.front().description, "Safeway");
  EXPECT_EQ(books->transactions.front().fitid, "A1001");

  edited.fitid = "B2002";  // an import that knows better replaces it
  ASSERT_TRUE(update_transaction(*books, edited).has_value());
  EXPECT_EQ(books->transactions.front().fitid, "B2002");
}

}  // namespace
}  // namespace ledger
