// What a statement adds up to, for the user to check against the paper: how many rows, the
// money in and out, and the closing balance when the statement gives one.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "ledger/decimal.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements {

struct StatementTotals {
  std::size_t count = 0;
  ledger::Decimal money_in;   // the sum of the positive rows
  ledger::Decimal money_out;  // the sum of the negative rows, as a positive amount
  std::optional<ledger::Decimal> closing_balance;
};

// The totals, or "The statement's totals do not fit an amount" when a sum overflows.
std::expected<StatementTotals, std::string> totals_of(const Statement& statement);

}  // namespace quorvale::statements
