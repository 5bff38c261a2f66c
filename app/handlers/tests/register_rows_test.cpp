// The register's window through the dispatcher: the rows are the `transactions` answer's own,
// counts and positions come with them, and argument errors name the argument.
#include <gtest/gtest.h>

#include <vector>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class RegisterRowsTest : public RentBooks {
 protected:
  // The `transactions` answer's rows from `first` to `end`, written as that answer writes them.
  std::string whole_rows(std::size_t first, std::size_t end) {
    // The range is half open: (1, 3) gives the second and third rows. The caller must keep first
    // <= end <= the number of rows, since the iterators are moved without a check.
    auto whole = ledger::from_json<std::vector<ledger::Transaction>>(
        ok("transactions", R"({"accountId":")" + bank_ + R"("})"));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(whole.has_value());
    return ledger::to_json(std::vector<ledger::Transaction>(
        whole->begin() + static_cast<long>(first), whole->begin() + static_cast<long>(end)));
  }

  // The cleared balances of `n` rows when nothing is cleared: the starting balance each time.
  std::string uncleared_tail(std::size_t n) {
    // The balance is read from the books on each call, so the expected text follows a changed
    // starting balance. The text opens with a comma because it continues the object after the
    // rows; for 0 rows it is an empty array.
    const std::string start = '"' + account("Bank").starting_balance.to_string() + '"';
    std::string tail = R"(,"cleared_balances":[)";
    for (std::size_t i = 0; i < n; ++i) tail += (i > 0 ? "," : "") + start;
    return tail + "]";
  }
};

TEST_F(RegisterRowsTest, AWindowIsTheRegistersOwnRowsWithCountsAndPositions) {
  // The four rows are the rents of 31 January, 28 February, 31 March and 30 April, numbered from
  // 0. Today, 28 February, finds the row of that very day, 1; 1 March has no row of its own and
  // finds the next one, 2. Both positions count from the top of the register and not from the
  // start of the window.
  const std::string answer = ok(
      "register_rows", R"({"window":{"account_id":")" + bank_ +
                           R"(","start":1,"count":2,"date":"2027-03-01","today":"2027-02-28"}})");
  EXPECT_EQ(answer, R"({"total":4,"matches":4,"start":1,"today":1,"date":2,"rows":)" +
                        whole_rows(1, 3) + uncleared_tail(2) + "}");
}

TEST_F(RegisterRowsTest, AWindowCanOpenRowsAboveToday) {
  // Today's row is the third (31 March); the window starts one row above it.
  const std::string answer =
      ok("register_rows", R"({"window":{"account_id":")" + bank_ +
                              R"(","start":0,"count":2,"today":"2027-03-15","before_today":1}})");
  EXPECT_EQ(answer, R"({"total":4,"matches":4,"start":1,"today":2,"date":null,"rows":)" +
                        whole_rows(1, 3) + uncleared_tail(2) + "}");
}

TEST_F(RegisterRowsTest, ASearchCountsAndWindowsTheMatches) {
  // The total still counts the whole register while matches counts the search. Today would fall on
  // the first row, but with no matching rows there is no position, and it is null.
  const std::string none = ok(
      "register_rows", R"({"window":{"account_id":")" + bank_ +
                           R"(","start":0,"count":10,"search":"groceries","today":"2027-01-01"}})");
  EXPECT_EQ(
      none,
      R"({"total":4,"matches":0,"start":0,"today":null,"date":null,"rows":[],"cleared_balances":[]})");
  // Capitals do not matter to the search. Ten rows are asked for from row 3 of 4, so a single row
  // comes back; today lies after the last row and has no position.
  const std::string rent =
      ok("register_rows", R"({"window":{"account_id":")" + bank_ +
                              R"(","start":3,"count":10,"search":"RENT","today":"2030-01-01"}})");
  EXPECT_EQ(rent, R"({"total":4,"matches":4,"start":3,"today":null,"date":null,"rows":)" +
                      whole_rows(3, 4) + uncleared_tail(1) + "}");
}

TEST_F(RegisterRowsTest, ARangeOfDatesKeepsItsRowsOnly) {
  // Rows on 31 January, 28 February, 31 March and 30 April; both ends of a range count.
  const std::string answer =
      ok("register_rows", R"({"window":{"account_id":")" + bank_ +
                              R"(","start":0,"count":10,"from":"2027-02-28","to":"2027-03-31",)"
                              R"("today":"2027-03-01"}})");
  EXPECT_EQ(answer, R"({"total":4,"matches":2,"start":0,"today":1,"date":null,"rows":)" +
                        whole_rows(1, 3) + uncleared_tail(2) + "}");
}

// The register's index is kept between windows; every kind of change must be seen at once.
TEST_F(RegisterRowsTest, WindowsFollowEveryChangeOfTheBooks) {
  // Compares the window with a fresh transactions answer, so no expected rows need writing out for
  // each step. The count of 100 must stay above the number of rows to show them all, and a today
  // in 2100 lies beyond them, which keeps its position null.
  const auto window_is_fresh = [&](const std::string& step) {
    SCOPED_TRACE(step);
    auto whole = ledger::from_json<std::vector<ledger::Transaction>>(
        ok("transactions", R"({"accountId":")" + bank_ + R"("})"));
    // Leaves just the lambda on failure; the steps after it still run.
    ASSERT_TRUE(whole.has_value());
    const std::string n = std::to_string(whole->size());
    EXPECT_EQ(ok("register_rows", R"({"window":{"account_id":")" + bank_ +
                                      R"(","start":0,"count":100,"today":"2100-01-01"}})"),
              R"({"total":)" + n + R"(,"matches":)" + n +
                  R"(,"start":0,"today":null,"date":null,"rows":)" + ledger::to_json(*whole) +
                  uncleared_tail(whole->size()) + "}");
  };
  window_is_fresh("as generated");
  // Adds the rents of May and June, so both the rows and the counts must grow.
  ok("generate", R"({"date":{"date":"2027-06-30"}})");
  window_is_fresh("two more months generated");
  ledger::Account bank = account("Bank");
  // No transaction changes here; the cleared balances do, since each uncleared row shows the
  // starting balance.
  bank.starting_balance = *ledger::Decimal::parse("250");
  ok("update_account", R"({"account":)" + ledger::to_json(bank) + "}");
  window_is_fresh("a new starting balance");
  ok("undo");
  window_is_fresh("undone");
  ok("redo");
  window_is_fresh("redone");
  // The deletion is expected to be refused, and the window must afterwards still agree with the
  // books.
  fails("delete_account", R"({"account":)" + ledger::to_json(account("Rent")) + "}");
  window_is_fresh("a change refused and put back");
  // The new books do not hold the old bank account. A window answered from the rows kept for the
  // previous books would show up here instead of the error.
  ok("new_file", R"({"name":"Other"})");
  EXPECT_EQ(
      fails("register_rows", R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1}})"),
      "Account not found for id " + bank_);
}

TEST_F(RegisterRowsTest, ArgumentsRefused) {
  // Shared by the cases whose argument is present but cannot be used.
  const std::string prefix = "invalid args `window` for command `register_rows`: ";
  struct Case {
    std::string args;
    std::string answer;
  };
  // Row numbers must be whole and not negative, and a string or a boolean is not converted. A
  // repeated field is refused, so neither value wins silently. The impossible dates, month 13 and
  // 30 February, and the number given as a date are checked up to the prefix alone, leaving the
  // rest of their wording free.
  const Case cases[] = {
      {"{}",
       "invalid args `window` for command `register_rows`: command register_rows missing required "
       "key window"},
      {R"({"window":{"start":0,"count":1}})", prefix + "missing field `account_id`"},
      {R"({"window":{"account_id":")" + bank_ + R"(","count":1}})",
       prefix + "missing field `start`"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0}})",
       prefix + "missing field `count`"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":-1,"count":1}})",
       prefix + "invalid type: integer `-1`, expected a row number"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":"5","count":1}})",
       prefix + "invalid type: string \"5\", expected a row number"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1.5}})",
       prefix + "invalid type: floating point `1.5`, expected a row number"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1,"before_today":true}})",
       prefix + "invalid type: boolean `true`, expected a row number"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1,"search":7}})",
       prefix + "invalid type: integer `7`, expected a string"},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1,"date":"2027-13-01"}})",
       prefix},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1,"to":"2027-02-30"}})",
       prefix},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1,"from":1}})", prefix},
      {R"({"window":{"account_id":")" + bank_ + R"(","start":0,"count":1,"start":2}})",
       prefix + "duplicate field `start`"},
      {R"({"window":{"account_id":"00000000-0000-0000-0000-000000000009","start":0,"count":1}})",
       "Account not found for id "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Compares the beginning only, which is what lets a bare prefix stand as an expected answer.
    EXPECT_EQ(fails("register_rows", c.args).substr(0, c.answer.size()), c.answer);
  }
}

}  // namespace
}  // namespace quorvale::testing
