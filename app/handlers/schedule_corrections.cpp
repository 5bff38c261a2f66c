/*
 * Reports corrections to generated transactions mostly as small JSON objects of counts. The ledger
 * functions do the work on repo.books; the helpers here turn a count into an object under a given
 * key, or a ledger refusal into its error text. Generation can be counted beforehand without
 * changing anything through the scheduler and the books' projected transactions.
 */
#include "handlers/schedule_corrections.hpp"

#include <cstdint>

#include "ledger/json.hpp"
#include "ledger/schedule_corrections.hpp"

namespace quorvale::handlers::schedule_corrections {

namespace {

std::string count_json(std::string_view key, std::int64_t count) {
  std::string out;
  ledger::JsonWriter w(out);
  ledger::write_object(w, ledger::Member{key, count});
  return out;
}

// For ledger calls that may refuse and otherwise yield one number. T is that call's own count type
// and must convert to the std::int64_t that count_json takes.
template <class T>
CommandResult counted(std::string_view key, std::expected<T, ledger::BooksError> result) {
  if (!result) return std::unexpected(std::move(result.error().error));
  return count_json(key, *result);
}

}  // namespace

CommandResult generate_count(Repo& repo, DateParam date) {
  const auto adds =
      ledger::count_generation(repo.books.scheduler, date.date, ledger::kGenerationLimit);
  std::string out;
  ledger::JsonWriter w(out);
  // Both tests are needed: a count that stopped early is too large whatever number it holds, while
  // one exactly at the limit with nothing beyond it is still allowed.
  const bool allowed = !adds.more && adds.transactions <= ledger::kGenerationLimit;
  ledger::write_object(
      w, ledger::Member{"adds", adds.transactions}, ledger::Member{"more", adds.more},
      ledger::Member{"allowed", allowed},
      ledger::Member{"removes", ledger::count_projected_after(repo.books, date.date)});
  return out;
}

// The ledger returns a plain count here, so there is no failure path; nothing to take back gives a
// removed count of 0.
CommandResult trim_generation(Repo& repo, DateParam date) {
  return count_json("removed", ledger::trim_generation(repo.books, date.date));
}

CommandResult delete_schedule(Repo& repo, ledger::Uuid schedule_id, DateParam today) {
  return counted("removed", ledger::delete_schedule(repo.books, schedule_id, today.date));
}

// Two numbers come back, so the object is written here rather than through counted, which carries
// one.
CommandResult replace_projections(Repo& repo, ledger::Uuid schedule_id, DateParam today) {
  const auto replaced = ledger::replace_projections(repo.books, schedule_id, today.date);
  if (!replaced) return std::unexpected(replaced.error().error);
  std::string out;
  ledger::JsonWriter w(out);
  ledger::write_object(w, ledger::Member{"removed", replaced->removed},
                       ledger::Member{"added", replaced->added});
  return out;
}

CommandResult record_transaction(Repo& repo, ledger::Uuid id, DateParam today) {
  if (auto recorded = ledger::record_transaction(repo.books, id, today.date); !recorded) {
    return std::unexpected(recorded.error().error);
  }
  return empty_success();
}

CommandResult record_due(Repo& repo, ledger::Uuid account_id, DateParam today) {
  return counted("recorded", ledger::record_due(repo.books, account_id, today.date));
}

}  // namespace quorvale::handlers::schedule_corrections
