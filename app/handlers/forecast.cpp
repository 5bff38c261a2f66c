/*
 * Hands each query, together with the open books, to a ledger function and answers the value as
 * JSON, or the ledger's message when it fails.
 */
#include "handlers/forecast.hpp"

#include "ledger/forecast.hpp"
#include "ledger/json.hpp"

namespace quorvale::handlers::forecast {

CommandResult balances(Repo& repo, DateParam date) {
  auto answer = ledger::account_balances(repo.books, date.date);
  if (!answer) return std::unexpected(answer.error().error);
  return ledger::to_json(*answer);
}

CommandResult balance_series(Repo& repo, SeriesRangeParam range) {
  auto answer = ledger::balance_series(repo.books, range.range);
  if (!answer) return std::unexpected(answer.error().error);
  return ledger::to_json(*answer);
}

CommandResult balance_points(Repo& repo, ledger::Uuid account_id, DateParam date,
                             std::optional<std::size_t> max_points) {
  auto answer = ledger::balance_points(repo.books, account_id, date.date);
  if (!answer) return std::unexpected(answer.error().error);
  // Thinning works on points already computed, so it shortens the list without changing how
  // balances are reached. The points are moved out and the result assigned back, which makes
  // answer whole again before to_json reads it.
  if (max_points) {
    answer->points = ledger::thin_balance_points(std::move(answer->points), date.date, *max_points);
  }
  return ledger::to_json(*answer);
}

}  // namespace quorvale::handlers::forecast
