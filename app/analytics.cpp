/*
 * Reduces a Repo to its configuration id and four container sizes, then writes them as one flat
 * JSON object in a fixed key order.
 */
#include "analytics.hpp"

#include "ledger/json.hpp"

namespace quorvale {

Analytics analytics_of(const Repo& repo) {
  // Values fill the members by position, so their order must follow the struct's; swapped counts
  // would still compile.
  return Analytics{repo.config.id,
                   repo.config.recent_files.size(),
                   repo.books.accounts.size(),
                   repo.books.scheduler.schedules.size(),
                   repo.books.transactions.size()};
}

std::string to_json(const Analytics& analytics) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_object();
  w.key("id");
  w.string(analytics.id);
  w.key("num_books");
  w.unsigned_integer(analytics.num_books);
  w.key("num_accounts");
  w.unsigned_integer(analytics.num_accounts);
  w.key("num_schedules");
  w.unsigned_integer(analytics.num_schedules);
  w.key("num_transactions");
  w.unsigned_integer(analytics.num_transactions);
  w.end_object();
  return out;
}

}  // namespace quorvale
