// The JSON shapes of the forecast answers; amounts and dates as everywhere else in the books.
#include "ledger/json.hpp"

namespace ledger {

namespace {

void write_point(JsonWriter& w, const DatedBalance& point) {
  w.begin_object();
  w.key("date");
  write_json(w, point.date);
  w.key("balance");
  write_json(w, point.balance);
  w.end_object();
}

void write_amounts(JsonWriter& w, std::string_view name, const std::vector<Decimal>& amounts) {
  w.key(name);
  write_json(w, amounts);
}

}  // namespace

void write_json(JsonWriter& w, const AccountBalances& value) {
  w.begin_object();
  w.key("account_id");
  write_json(w, value.account_id);
  w.key("today");
  write_json(w, value.today);
  w.key("projected");
  write_json(w, value.projected);
  w.key("lowest");
  write_point(w, value.lowest);
  w.key("highest");
  write_point(w, value.highest);
  w.end_object();
}

void write_json(JsonWriter& w, const BalanceSeries& value) {
  w.begin_object();
  w.key("ends");
  write_json(w, value.ends);
  w.key("balances");
  w.begin_array();
  for (const AccountSeries& account : value.balances) {
    w.begin_object();
    w.key("account_id");
    write_json(w, account.account_id);
    write_amounts(w, "balances", account.balances);
    w.end_object();
  }
  w.end_array();
  w.key("flows");
  w.begin_array();
  for (const AccountFlows& account : value.flows) {
    w.begin_object();
    w.key("account_id");
    write_json(w, account.account_id);
    write_amounts(w, "in", account.in);
    write_amounts(w, "out", account.out);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

}  // namespace ledger
