// The Reports screen and the Forecast screen read the same books through different commands:
// spending and income by category must add up to the Forecast table's money out and money in
// (expense and revenue flows of balance_series, in less out) month by month.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <map>
#include <string>
#include <vector>

#include "ledger/decimal.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

namespace dom = simdjson::dom;

std::string text(dom::element e) { return std::string(std::string_view(e)); }

ledger::Decimal money(dom::element e) { return ledger::Decimal::parse(text(e)).value(); }

struct Line {
  std::string account;
  const char* side;
  const char* amount;
  const char* date;
};

// Bank, Card, Salary, Gift, Groceries, Rent, Fuel, and three months of the spending a household
// has: a split purchase, a refund, a card purchase, a correction to income, a projected bill,
// and a purchase whose entries fall either side of a month's end.
class ReportAgainstForecastTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset", "3000").id.to_string();
    card_ = add_account("Card", "Liability").id.to_string();
    salary_ = add_account("Salary", "Revenue").id.to_string();
    gift_ = add_account("Gift", "Revenue").id.to_string();
    groceries_ = add_account("Groceries", "Expense").id.to_string();
    rent_ = add_account("Rent", "Expense").id.to_string();
    fuel_ = add_account("Fuel", "Expense").id.to_string();

    record("Recorded", {{salary_, "Credit", "2500.00", "2027-01-01"},
                        {bank_, "Debit", "2500.00", "2027-01-01"}});
    record("Recorded",
           {{rent_, "Debit", "950.00", "2027-01-03"}, {bank_, "Credit", "950.00", "2027-01-03"}});
    // One receipt, two categories.
    record("Recorded", {{groceries_, "Debit", "84.15", "2027-01-09"},
                        {fuel_, "Debit", "40.00", "2027-01-09"},
                        {bank_, "Credit", "124.15", "2027-01-09"}});
    // Bought on the 31st, leaving the bank on the 1st: the bank's entry comes first, and the
    // purchase still belongs to January, where the groceries account has it.
    record("Recorded", {{bank_, "Credit", "19.99", "2027-02-01"},
                        {groceries_, "Debit", "19.99", "2027-01-31"}});
    record("Recorded", {{bank_, "Debit", "12.40", "2027-02-02"},
                        {groceries_, "Credit", "12.40", "2027-02-02"}});  // a refund
    record("Recorded",
           {{fuel_, "Debit", "61.30", "2027-02-14"}, {card_, "Credit", "61.30", "2027-02-14"}});
    record("Recorded",
           {{gift_, "Credit", "100.00", "2027-02-20"}, {bank_, "Debit", "100.00", "2027-02-20"}});
    record("Recorded", {{gift_, "Debit", "25.00", "2027-02-21"},
                        {bank_, "Credit", "25.00", "2027-02-21"}});  // a correction
    record("Projected",
           {{rent_, "Debit", "950.00", "2027-03-03"}, {bank_, "Credit", "950.00", "2027-03-03"}});
    record("Projected", {{salary_, "Credit", "2500.00", "2027-03-01"},
                         {bank_, "Debit", "2500.00", "2027-03-01"}});
  }

  void record(const char* status, const std::vector<Line>& lines) {
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    std::string entries;
    for (const Line& line : lines) {
      entries += std::string(entries.empty() ? "" : ",") + R"({"id":")" + nil +
                 R"(","transaction_id":")" + nil + R"(","date":")" + line.date +
                 R"(","description":"Shop","account_id":")" + line.account + R"(","entry_type":")" +
                 line.side + R"(","amount":")" + line.amount + R"("})";
    }
    ok("add_transaction", R"({"transaction":{"id":")" + nil + R"(","status":")" + status +
                              R"(","entries":[)" + entries + "]}}");
  }

  // Money out and money in per month as the Forecast screen sums them: each expense (revenue)
  // account's flow in less its flow out.
  std::pair<std::vector<ledger::Decimal>, std::vector<ledger::Decimal>> forecast_table(
      const std::string& range) {
    std::map<std::string, std::string> types;
    for (const auto& a : accounts()) {
      types[a.id.to_string()] = std::string(ledger::name_of(a.account_type));
    }
    const std::string answer =
        ok("balance_series", R"({"range":{)" + range + R"(,"step":"Month"}})");
    dom::parser parser;
    dom::element root;
    EXPECT_EQ(parser.parse(answer).get(root), simdjson::SUCCESS) << answer;
    const std::size_t steps = dom::array(root["ends"]).size();
    std::vector<ledger::Decimal> out(steps), in(steps);
    for (dom::element flow : dom::array(root["flows"])) {
      const std::string type = types[text(flow["account_id"])];
      auto& sums = type == "Expense" ? out : in;
      EXPECT_TRUE(type == "Expense" || type == "Revenue") << type;
      for (std::size_t s = 0; s < steps; ++s) {
        const auto net = ledger::sub(money(flow["in"].at(s)), money(flow["out"].at(s)));
        sums[s] = ledger::add(sums[s], net.value()).value();
      }
    }
    return {out, in};
  }

  std::string bank_, card_, salary_, gift_, groceries_, rent_, fuel_;
};

TEST_F(ReportAgainstForecastTest, CategoryTotalsEqualTheForecastTablesMoneyOutAndIn) {
  struct Case {
    const char* name;
    const char* range;
    std::vector<const char*> spending;  // expected money out per month, to pin the fixture down
  };
  const Case cases[] = {
      {"the three months",
       R"("start":"2027-01-01","end":"2027-03-31")",
       {"1094.14", "48.90", "950.00"}},
      {"one month", R"("start":"2027-02-01","end":"2027-02-28")", {"48.90"}},
      {"a year around them",
       R"("start":"2026-07-01","end":"2027-06-30")",
       {"0", "0", "0", "0", "0", "0", "1094.14", "48.90", "950.00", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [money_out, money_in] = forecast_table(c.range);
    ASSERT_EQ(money_out.size(), c.spending.size());
    for (std::size_t s = 0; s < money_out.size(); ++s) {
      EXPECT_EQ(money_out[s], ledger::Decimal::parse(c.spending[s]).value()) << "month " << s;
    }

    const std::string answer =
        ok("category_report", R"({"report":{)" + std::string(c.range) +
                                  R"(,"step":"Month","projected":true,"idle":false}})");
    dom::parser parser;
    dom::element report;
    ASSERT_EQ(parser.parse(answer).get(report), simdjson::SUCCESS) << answer;
    const auto section_totals = [&](const char* section) {
      std::vector<ledger::Decimal> totals;
      for (dom::element t : dom::array(report[section]["totals"])) totals.push_back(money(t));
      return totals;
    };
    EXPECT_EQ(section_totals("expenses"), money_out);
    EXPECT_EQ(section_totals("revenues"), money_in);

    // Each total is also the sum of its lines.
    ledger::Decimal lines;
    for (dom::element line : dom::array(report["expenses"]["lines"])) {
      lines = ledger::add(lines, money(line["total"])).value();
    }
    ledger::Decimal all;
    for (const auto& m : money_out) all = ledger::add(all, m).value();
    EXPECT_EQ(lines, all);
    EXPECT_EQ(money(report["expenses"]["total"]), all);
  }
}

}  // namespace
}  // namespace quorvale::testing
