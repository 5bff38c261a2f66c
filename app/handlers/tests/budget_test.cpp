// Budget commands: a budget set, shown beside a purchase and a scheduled bill, changed and
// undone as one step each, and books without budgets keeping their shape.
#include <gtest/gtest.h>

#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class BudgetCommandsTest : public TempHome {};

TEST_F(BudgetCommandsTest, AMonthsBudgetBesideWhatWasSpentAndWhatIsScheduled) {
  new_books();
  const std::string bank = add_account("Bank", "Asset", "1000").id.to_string();
  const std::string food = add_account("Food", "Expense").id.to_string();
  const std::string nil = "00000000-0000-0000-0000-000000000000";
  // Books a two-sided transaction, food debited and bank credited by the same amount, so that only
  // the date, amount and status vary. Status decides whether the budget counts it as spent or as
  // scheduled.
  const auto spend = [&](const char* date, const char* amount, const char* status) {
    ok("add_transaction", R"({"transaction":{"id":")" + nil + R"(","status":")" + status +
                              R"(","entries":[{"id":")" + nil + R"(","transaction_id":")" + nil +
                              R"(","date":")" + date +
                              R"(","description":"Market","account_id":")" + food +
                              R"(","entry_type":"Debit","amount":")" + amount + R"("},{"id":")" +
                              nil + R"(","transaction_id":")" + nil + R"(","date":")" + date +
                              R"(","description":"Market","account_id":")" + bank +
                              R"(","entry_type":"Credit","amount":")" + amount + R"("}]}})");
  };
  const std::string before = read_file(data_dir() / "household.json");
  // Books that never had a budget carry no budgets key at all; the last check expects the same
  // once the only budget is deleted.
  EXPECT_EQ(before.find("budgets"), std::string::npos);

  ok("set_budget", R"({"budget":{"account_id":")" + food + R"(","amount":"300.00"}})");
  spend("2027-03-04", "120.00", "Recorded");
  spend("2027-03-30", "200.00", "Projected");
  // Scheduled amounts count against the budget like spent ones: 300.00 less 120.00 spent and
  // 200.00 scheduled leaves -20.00, hence over is true, although the recorded spending alone would
  // fit.
  EXPECT_EQ(
      ok("budget_month", R"({"month":"2027-03"})"),
      R"({"month":"2027-03","start":"2027-03-01","end":"2027-03-31","lines":[{"account_id":")" +
          food +
          R"(","budget":"300.00","spent":"120.00","scheduled":"200.00","left":"-20.00","over":true}],)"
          R"("unbudgeted":[],"totals":{"budget":"300.00","spent":"120.00","scheduled":"200.00","left":"-20.00"}})");
  EXPECT_EQ(fails("budget_month", R"({"month":"March"})"), "Not a month such as 2027-03: March");
  // Bank is an Asset account, so the budget is refused and the message names the account rather
  // than its id.
  EXPECT_EQ(fails("set_budget", R"({"budget":{"account_id":")" + bank + R"(","amount":"5"}})"),
            "Only expense and revenue accounts have budgets; Bank is not one");

  // The override replaces the regular 300.00 for March alone: 400.00 less the same 320.00 leaves
  // 80.00, and the month is no longer over.
  ok("set_budget", R"({"budget":{"account_id":")" + food +
                       R"(","amount":"300.00","overrides":{"2027-03":"400.00"}}})");
  EXPECT_NE(ok("budget_month", R"({"month":"2027-03"})").find(R"("left":"80.00","over":false)"),
            std::string::npos);
  ok("undo");  // the override goes, the budget stays
  // An empty overrides object can only be found if the budget itself is still listed, so this one
  // check covers both halves of the undo.
  EXPECT_NE(ok("budgets").find(R"("overrides":{})"), std::string::npos);
  ok("delete_budget", R"({"accountId":")" + food + R"("})");
  EXPECT_EQ(ok("budgets"), "[]");
  EXPECT_EQ(read_file(data_dir() / "household.json").find("budgets"), std::string::npos);
}

}  // namespace
}  // namespace quorvale::testing
