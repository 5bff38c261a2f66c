/*
 * Adds the absolute amount of each row to money in or money out by its sign, and returns an error
 * at the first sum that does not fit, without partial totals.
 */
#include "statements/statement_totals.hpp"

namespace quorvale::statements {

std::expected<StatementTotals, std::string> totals_of(const Statement& statement) {
  StatementTotals totals;
  totals.count = statement.rows.size();
  totals.closing_balance = statement.closing_balance;
  for (const StatementRow& row : statement.rows) {
    ledger::Decimal& sum = row.amount.is_negative() ? totals.money_out : totals.money_in;
    auto added = ledger::add(sum, row.amount.abs());
    if (!added) return std::unexpected(std::string("The statement's totals do not fit an amount"));
    sum = *added;
  }
  return totals;
}

}  // namespace quorvale::statements
