/*
 * Puts the schedule commands over the ledger functions that work on repo.books. Queries come back
 * as JSON, while changes answer with an empty success or with the ledger's own error text, taken
 * out of its error record. The schedules are held in the books, so each handler reads them afresh
 * and keeps nothing between calls.
 */
#include "handlers/schedule.hpp"

#include "ledger/books.hpp"
#include "ledger/json.hpp"

namespace quorvale::handlers::schedule {

CommandResult schedules(Repo& repo) { return ledger::to_json(ledger::schedules(repo.books)); }

CommandResult add_schedule(Repo& repo, ledger::Schedule schedule) {
  schedule.id = ledger::Uuid::new_v4();
  // Runs after the fresh id is set and before the schedule is moved away; otherwise the entries
  // would keep the id the caller sent.
  for (auto& entry : schedule.entries) entry.schedule_id = schedule.id;
  if (auto added = ledger::add_schedule(repo.books, std::move(schedule)); !added) {
    return std::unexpected(added.error().error);
  }
  return empty_success();
}

// Passed on exactly as received: no identifier is touched.
CommandResult update_schedule(Repo& repo, ledger::Schedule schedule) {
  if (auto updated = ledger::update_schedule(repo.books, std::move(schedule)); !updated) {
    return std::unexpected(updated.error().error);
  }
  return empty_success();
}

CommandResult end_date(Repo& repo) {
  const auto date = ledger::end_date(repo.books);
  // Having no date is an ordinary answer, an empty success rather than an error.
  if (!date) return empty_success();
  return to_json(DateParam{*date});
}

CommandResult next_dates(Repo& repo) {
  std::vector<ScheduleDue> dues;
  for (const ledger::Schedule& schedule : ledger::schedules(repo.books)) {
    dues.push_back({schedule.id, ledger::next_due(schedule)});
  }
  return to_json(dues);
}

CommandResult generate(Repo& repo, DateParam date) {
  if (auto generated = ledger::generate(repo.books, date.date); !generated) {
    return std::unexpected(generated.error().error);
  }
  return empty_success();
}

}  // namespace quorvale::handlers::schedule
