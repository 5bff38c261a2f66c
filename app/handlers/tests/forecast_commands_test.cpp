// The forecast commands through the dispatcher: answers after generated and hand-made
// transactions, argument errors, and that reading a forecast leaves the books file untouched.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

using ForecastCommandsTest = RentBooks;

// Dated mid-February, so today's figure counts January's rent alone: 1000 - 900 = 100.00. The
// rents of 28 February, 31 March and 30 April are still ahead and take the bank to 100 - 2700 =
// -2600.00, while the rent account mirrors them from 900.00 up to 3600.00. Today itself belongs to
// the span searched for extremes, which is why the bank's highest and the rent's lowest carry
// today's date.
TEST_F(ForecastCommandsTest, BalancesTodayAndTheLowPointAhead) {
  // The raw bytes are taken before the command and compared after it, so even a rewrite that
  // changed just the layout of the books would show.
  const std::string before = read_file(data_dir() / "household.json");
  const std::string answer = ok("balances", R"({"date":{"date":"2027-02-15"}})");
  EXPECT_EQ(
      answer,
      R"([{"account_id":")" + bank_ +
          R"(","today":"100.00","projected":"-2600.00","lowest":{"date":"2027-04-30","balance":"-2600.00"},)"
          R"("highest":{"date":"2027-02-15","balance":"100.00"}},{"account_id":")" +
          rent_ +
          R"(","today":"900.00","projected":"3600.00","lowest":{"date":"2027-02-15","balance":"900.00"},)"
          R"("highest":{"date":"2027-04-30","balance":"3600.00"}}])");
  EXPECT_EQ(read_file(data_dir() / "household.json"), before) << "a forecast only reads";
}

// Each balance stands at the end of its month, so February already includes two rents: 1000 - 1800
// = -800.00. The bank has balances but no line under flows; the rent account has both. An amount
// with no money behind it is written "0", not "0.00".
TEST_F(ForecastCommandsTest, SeriesByMonthWithTheRentAsFlow) {
  const std::string answer =
      ok("balance_series", R"({"range":{"start":"2027-02-01","end":"2027-04-30","step":"Month"}})");
  EXPECT_EQ(answer,
            R"({"ends":["2027-02-28","2027-03-31","2027-04-30"],"balances":[{"account_id":")" +
                bank_ + R"(","balances":["-800.00","-1700.00","-2600.00"]},{"account_id":")" +
                rent_ +
                R"(","balances":["1800.00","2700.00","3600.00"]}],"flows":[{"account_id":")" +
                rent_ + R"(","in":["900.00","900.00","900.00"],"out":["0","0","0"]}]})");
}

// The 31 January point lies before the given today and is still marked projected, so the flag does
// not come from comparing the point's date with today. The starting balance comes apart from the
// points, and the first point is already 1000 - 900 = 100.00.
TEST_F(ForecastCommandsTest, BalancePointsOfOneAccountDateByDate) {
  const std::string answer =
      ok("balance_points", R"({"accountId":")" + bank_ + R"(","date":{"date":"2027-02-15"}})");
  EXPECT_EQ(answer, R"({"account_id":")" + bank_ +
                        R"(","starting_balance":"1000","today":"2027-02-15","points":[)"
                        R"({"date":"2027-01-31","balance":"100.00","projected":true},)"
                        R"({"date":"2027-02-28","balance":"-800.00","projected":true},)"
                        R"({"date":"2027-03-31","balance":"-1700.00","projected":true},)"
                        R"({"date":"2027-04-30","balance":"-2600.00","projected":true}],)"
                        R"("lowest":{"date":"2027-04-30","balance":"-2600.00"}})");
}

// The rent is only projected: a report of what happened leaves it out until asked for it.
TEST_F(ForecastCommandsTest, ReportsLeaveProjectedTransactionsOutUnlessAsked) {
  // Both calls send the same two months and differ in the projected flag alone, so any difference
  // between the answers comes from that flag.
  const auto report = [&](bool projected) {
    return ok("category_report",
              std::string(R"({"report":{"start":"2027-02-01","end":"2027-03-31","step":"Month",)") +
                  R"("projected":)" + (projected ? "true" : "false") + R"(,"idle":false}})");
  };
  // With the rents left out there are no lines, yet the totals still hold one "0" for each of the
  // two months. The average is written with two decimals even when nothing was added up.
  EXPECT_EQ(report(false),
            R"({"ends":["2027-02-28","2027-03-31"],"expenses":{"lines":[],"totals":["0","0"],)"
            R"("total":"0","average":"0.00"},"revenues":{"lines":[],"totals":["0","0"],)"
            R"("total":"0","average":"0.00"}})");
  // Two month ends, 28 February and 31 March, hold 900.00 each: the total is 1800.00 and the
  // average is 1800 / 2 = 900.00. The rent counts as an expense, and the revenues stay as empty as
  // before.
  EXPECT_EQ(report(true),
            R"({"ends":["2027-02-28","2027-03-31"],"expenses":{"lines":[{"account_id":")" + rent_ +
                R"(","amounts":["900.00","900.00"],"total":"1800.00","average":"900.00"}],)"
                R"("totals":["900.00","900.00"],"total":"1800.00","average":"900.00"},)"
                R"("revenues":{"lines":[],"totals":["0","0"],"total":"0","average":"0.00"}})");
  // Net worth is a standing figure and not a flow of the range: January's rent lies before the
  // start date but still counts, so the end of February gives 1000 - 900 - 900 = -800.00.
  EXPECT_EQ(
      ok("net_worth",
         R"({"report":{"start":"2027-02-01","end":"2027-02-28","step":"Month","projected":true,"idle":false}})"),
      R"([{"date":"2027-02-28","assets":"-800.00","liabilities":"0","net_worth":"-800.00"}])");
  // A string is not converted to a boolean; the refusal names the argument and the type it found.
  EXPECT_EQ(
      fails(
          "category_report",
          R"({"report":{"start":"2027-02-01","end":"2027-03-31","step":"Month","projected":"yes","idle":false}})"),
      "invalid args `report` for command `category_report`: invalid type: string \"yes\", expected "
      "a "
      "boolean");
}

// Each search restarts one character after the last match, so overlapping matches count too: "aa"
// is found twice in "aaa". The tests pass a quoted JSON key that stands once in each point, which
// makes the result the number of points.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(ForecastCommandsTest, BalancePointsThinnedForAChart) {
  // The hand-sized books have four points, too few to thin. Monthly rents up to the end of 2031
  // make about sixty, well over the limit of 8 asked for below.
  ok("generate", R"({"date":{"date":"2031-12-31"}})");
  // The outer brace is left open on purpose: one call closes it as it is, and the others append
  // maxPoints first.
  const std::string args = R"({"accountId":")" + bank_ + R"(","date":{"date":"2027-02-15"})";
  const std::string all = ok("balance_points", args + "}");
  const std::string thinned = ok("balance_points", args + R"(,"maxPoints":8})");
  // This one is an ASSERT because the checks on thinning would prove nothing if the full answer
  // were already short.
  ASSERT_GT(count_of(all, "\"projected\""), 50u);
  EXPECT_LE(count_of(thinned, "\"projected\""), 8u);
  // The first and last points and the low point stay.
  const auto tail = [](const std::string& text) {
    // Finds the end of the points array by the "lowest" key that follows it, then steps back to
    // the nearest point. The result runs from the last point to the end of the answer, so one
    // comparison covers both the last point and the low point. It relies on "lowest" coming right
    // after the points.
    return text.substr(text.rfind("{\"date\"", text.find("],\"lowest\"")));
  };
  EXPECT_EQ(tail(thinned), tail(all));
  // The first "}," closes the first point, so this prefix holds the account, the starting balance,
  // today and that point.
  EXPECT_EQ(thinned.substr(0, thinned.find("},")), all.substr(0, all.find("},")));
  // A limit above the number of points must give the unthinned answer byte for byte.
  EXPECT_EQ(ok("balance_points", args + R"(,"maxPoints":100000})"), all);
}

TEST_F(ForecastCommandsTest, ArgumentsAndRangesRefused) {
  struct Case {
    const char* command;
    const char* args;
    // The expected beginning of the error; the loop below ignores whatever follows it.
    std::string answer;
  };
  // The range from 1900 to 2027 by days is over 46,000 steps, far past the limit of 10,000. The
  // last two cases name the same unknown account, but the one with maxPoints of -1 is answered
  // with the argument error: arguments are read before the account is looked up.
  const Case cases[] = {
      {"balances", "{}",
       "invalid args `date` for command `balances`: command balances missing required key date"},
      {"balance_series", R"({"range":{"start":"2027-01-01","end":"2027-02-01","step":"Year"}})",
       "invalid args `range` for command `balance_series`: unknown variant `Year`, expected one of "
       "`Day`, `Week`, "
       "`Month`"},
      {"balance_series", R"({"range":{"start":"2027-01-01","step":"Day"}})",
       "invalid args `range` for command `balance_series`: missing field `end`"},
      {"balance_series", R"({"range":{"start":"2027-02-01","end":"2027-01-01","step":"Day"}})",
       "The range ends before it starts"},
      {"balance_series", R"({"range":{"start":"1900-01-01","end":"2027-01-01","step":"Day"}})",
       "A series may have at most 10,000 steps"},
      {"balance_points", R"({"date":{"date":"2027-01-01"}})",
       "invalid args `accountId` for command `balance_points`: command balance_points missing "
       "required key accountId"},
      {"balance_points",
       R"({"accountId":"00000000-0000-0000-0000-00000000000f","date":{"date":"2027-01-01"}})",
       "Account not found for id 00000000-0000-0000-0000-00000000000f"},
      {"balance_points",
       R"({"accountId":"00000000-0000-0000-0000-00000000000f","date":{"date":"2027-01-01"},)"
       R"("maxPoints":-1})",
       "invalid args `maxPoints` for command `balance_points`: invalid type: integer `-1`, "
       "expected a number of points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Cutting the answer to the expected length compares beginnings. An answer shorter than
    // expected is left whole by substr and so still fails the comparison.
    EXPECT_EQ(fails(c.command, c.args).substr(0, c.answer.size()), c.answer);
  }
}

}  // namespace
}  // namespace quorvale::testing
