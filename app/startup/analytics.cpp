/*
 * Reduces a loaded repo to its id and four sizes, then writes that record as one JSON object.
 */
#include "startup/analytics.hpp"

#include "ledger/json.hpp"

namespace quorvale {

Analytics analytics_of(const Repo& repo) {
  // Values are matched to fields by position; the four counts share one type, so swapping two
  // still compiles but reports them under each other's keys.
  return Analytics{repo.config.id, repo.config.recent_files.size(), repo.books.accounts.size(),
                   repo.books.scheduler.schedules.size(), repo.books.transactions.size()};
}

std::string to_json(const Analytics& analytics) {
  using ledger::Member;
  std::string out;
  ledger::JsonWriter w(out);
  ledger::write_object(w, Member{"id", analytics.id}, Member{"num_books", analytics.num_books},
                       Member{"num_accounts", analytics.num_accounts},
                       Member{"num_schedules", analytics.num_schedules},
                       Member{"num_transactions", analytics.num_transactions});
  return out;
}

}  // namespace quorvale
