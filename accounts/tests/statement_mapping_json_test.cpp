// The statement mapping kept with an account: its one JSON shape, and books whose accounts
// have none keeping their exact bytes.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// The tests compare this text with the writer's output byte for byte, so member order, the lack of
// spaces and the trailing zeros of "250.00" all count. The closing brace has to stay the last
// character, because a later test cuts it off to add a member.
constexpr std::string_view kPlainAccount =
    R"({"id":"00000000-0000-0000-0000-000000000001","name":"Giro","account_type":"Asset",)"
    R"("balance":"0","starting_balance":"250.00"})";

// Every member used: in and out columns, a balance, a reference, a tab separator.
constexpr std::string_view kFullMapping =
    R"({"separator":"\t","encoding":"windows-1250","header_row":3,"date_column":0,)"
    R"("date_order":"DayMonthYear","description_columns":[2,4],"money_out_column":5,)"
    R"("money_in_column":6,"balance_column":7,"reference_column":1,"decimal_mark":"Comma",)"
    R"("positive_is_money_out":false})";

// The fewest members: one amount column and its direction.
constexpr std::string_view kAmountMapping =
    R"({"separator":",","encoding":"UTF-8","header_row":0,"date_column":1,)"
    R"("date_order":"MonthDayYear","description_columns":[0],"amount_column":2,)"
    R"("direction_column":3,"decimal_mark":"Point","positive_is_money_out":true})";

TEST(StatementMappingJsonTest, MappingsRoundTripToTheSameText) {
  // The output must equal the input, so both constants list their members in the writer's order.
  // Optional members that are left out must stay out rather than come back as null.
  for (const std::string_view text : {kFullMapping, kAmountMapping}) {
    SCOPED_TRACE(text);
    const auto mapping = from_json<StatementMapping>(text);
    ASSERT_TRUE(mapping.has_value()) << mapping.error();
    EXPECT_EQ(to_json(*mapping), text);
  }
  // A round trip would still pass if reading and writing mixed up two members in the same way, so
  // the fields are also checked one by one. The raw string holds a backslash and a t, which the
  // reader must turn into a single tab character.
  const auto full = from_json<StatementMapping>(kFullMapping);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->separator, '\t');
  EXPECT_EQ(full->encoding, TextEncoding::Windows1250);
  EXPECT_EQ(full->description_columns, (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(full->money_out_column, 5U);
  EXPECT_FALSE(full->amount_column.has_value());
  EXPECT_FALSE(full->direction_column.has_value());
}

TEST(StatementMappingJsonTest, AnAccountWithoutAMappingKeepsItsExactShape) {
  const auto account = from_json<Account>(kPlainAccount);
  ASSERT_TRUE(account.has_value()) << account.error();
  EXPECT_FALSE(account->statement_mapping.has_value());
  EXPECT_EQ(to_json(*account), kPlainAccount);

  // Whole books without mappings: read and written back byte for byte.
  Books books = Books::build_empty("Home");
  books.id = id(9);
  add_account(books, *account);
  const std::string text = to_json(books);
  // An absent mapping must leave no key at all, not even one with a null value.
  EXPECT_EQ(text.find("statement_mapping"), std::string::npos);
  const auto back = from_json<Books>(text);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(to_json(*back), text);
}

TEST(StatementMappingJsonTest, AnAccountKeepsItsMappingAsItsLastMember) {
  // Drops the account's closing brace, adds the new member and closes the object again, giving
  // ..."250.00","statement_mapping":{...}}. Because the text must come back unchanged, this also
  // fixes the member's place after starting_balance.
  const std::string text = std::string(kPlainAccount.substr(0, kPlainAccount.size() - 1)) +
                           R"(,"statement_mapping":)" + std::string(kAmountMapping) + "}";
  const auto account = from_json<Account>(text);
  ASSERT_TRUE(account.has_value()) << account.error();
  ASSERT_TRUE(account->statement_mapping.has_value());
  EXPECT_EQ(account->statement_mapping->amount_column, 2U);
  EXPECT_TRUE(account->statement_mapping->positive_is_money_out);
  EXPECT_EQ(to_json(*account), text);

  Books books = Books::build_empty("Home");
  add_account(books, *account);
  const auto back = from_json<Books>(to_json(books));
  ASSERT_TRUE(back.has_value()) << back.error();
  // Compares the whole books as values, so the mapping must survive inside an account list as well
  // as in an account read alone.
  EXPECT_EQ(*back, books);
}

TEST(StatementMappingJsonTest, UnusableMappingsAreRefused) {
  // Swaps the first occurrence of one piece of the valid amount mapping, so each case differs from
  // a readable text in a single place. The piece must occur there exactly: otherwise find gives
  // npos and replace throws std::out_of_range.
  const auto with = [](std::string_view from, std::string_view to) {
    std::string text(kAmountMapping);
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case pairs a broken text with a fragment its error must contain. A column of -1 fails as
  // an unsigned number and 0.5 as an integer, while "utf8" shows that encoding names are matched
  // exactly, without tolerating a missing hyphen or another case.
  const struct {
    std::string text;
    const char* error_part;
  } cases[] = {
      {with(R"("separator":",")", R"("separator":"x")"), "a separator"},
      {with(R"("separator":",")", R"("separator":",;")"), "a separator"},
      {with(R"("amount_column":2)", R"("amount_column":-1)"), "usize"},
      {with(R"("encoding":"UTF-8")", R"("encoding":"utf8")"), "unknown variant `utf8`"},
      {with(R"("date_order":"MonthDayYear")", R"("date_order":"mdy")"), "unknown variant"},
      {with(R"("date_column":1,)", ""), "missing field `date_column`"},
      {with(R"("description_columns":[0])", R"("description_columns":[0.5])"), "i64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto mapping = from_json<StatementMapping>(c.text);
    ASSERT_FALSE(mapping.has_value());
    // Looks for the fragment anywhere in the message, so the wording around it may change without
    // breaking the test.
    EXPECT_NE(mapping.error().find(c.error_part), std::string::npos) << mapping.error();
  }
}

}  // namespace
}  // namespace ledger
