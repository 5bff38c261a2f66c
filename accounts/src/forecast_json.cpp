// The JSON shapes of the forecast answers; amounts and dates as everywhere else in the books.
#include "ledger/json.hpp"

namespace ledger {

void write_json(JsonWriter& w, const DatedBalance& value) {
  write_object(w, Member{"date", value.date}, Member{"balance", value.balance});
}

// The low and high cover today's balance and what follows, not the past; both equal today's
// balance when nothing is posted later.
void write_json(JsonWriter& w, const AccountBalances& value) {
  write_object(w, Member{"account_id", value.account_id}, Member{"today", value.today},
               Member{"projected", value.projected}, Member{"lowest", value.lowest},
               Member{"highest", value.highest});
}

// Balances carry no dates of their own: the one at index k belongs to the date at index k of the
// series' `ends`.
void write_json(JsonWriter& w, const AccountSeries& value) {
  write_object(w, Member{"account_id", value.account_id}, Member{"balances", value.balances});
}

void write_json(JsonWriter& w, const AccountFlows& value) {
  write_object(w, Member{"account_id", value.account_id}, Member{"in", value.in},
               Member{"out", value.out});
}

// Flows list only revenue and expense accounts, so a reader pairs them with balances by
// account_id, not by place in the list.
void write_json(JsonWriter& w, const BalanceSeries& value) {
  write_object(w, Member{"ends", value.ends}, Member{"balances", value.balances},
               Member{"flows", value.flows});
}

void write_json(JsonWriter& w, const BalancePoint& value) {
  write_object(w, Member{"date", value.date}, Member{"balance", value.balance},
               Member{"projected", value.projected});
}

// The lowest balance can be below every point listed, since a point shows only its day's final
// balance.
void write_json(JsonWriter& w, const BalancePoints& value) {
  write_object(w, Member{"account_id", value.account_id},
               Member{"starting_balance", value.starting_balance}, Member{"today", value.today},
               Member{"points", value.points}, Member{"lowest", value.lowest});
}

}  // namespace ledger
