// Corrections of generated schedules (schedule_corrections.hpp).
#include "ledger/schedule_corrections.hpp"

#include <algorithm>
#include <iterator>
#include <optional>

namespace ledger {

namespace {

// A transaction is dated by its first entry; one without entries has no date and is never
// taken as after or before a day.
std::optional<Date> date_of(const Transaction& transaction) {
  if (transaction.entries.empty()) return std::nullopt;
  return transaction.entries.front().date;
}

bool projected_after(const Transaction& transaction, Date date) {
  const auto dated = date_of(transaction);
  return transaction.status == TransactionStatus::Projected && transaction.schedule_id && dated &&
         *dated > date;
}

bool due_by(const Transaction& transaction, Date today) {
  const auto dated = date_of(transaction);
  return transaction.status == TransactionStatus::Projected && dated && *dated <= today;
}

// Removes the transactions that `gone` picks, keeping the order of the rest.
template <class Pick>
std::int64_t remove_transactions(Books& books, Pick gone) {
  const auto removed = std::erase_if(books.transactions, gone);
  return static_cast<std::int64_t>(removed);
}

// The schedule's last occurrence on or before `limit` (and its own end date); none when its
// first occurrence is later.
std::optional<Date> last_occurrence_by(const Schedule& schedule, Date limit) {
  if (schedule.frequency < 1) return std::nullopt;
  if (schedule.end_date && *schedule.end_date < limit) limit = *schedule.end_date;
  if (schedule.start_date > limit) return std::nullopt;
  if (schedule.period == ScheduleEnum::Days ||
      (schedule.period == ScheduleEnum::Weeks && schedule.frequency <= (1LL << 40))) {
    const std::int64_t step =
        schedule.period == ScheduleEnum::Days ? schedule.frequency : schedule.frequency * 7;
    const std::int64_t span =
        std::int64_t{limit.days_since_epoch()} - schedule.start_date.days_since_epoch();
    return Date::from_days(
        static_cast<std::int32_t>(schedule.start_date.days_since_epoch() + span / step * step));
  }
  // Month steps clamp to month ends, so they are walked; only the dates are copied.
  Schedule probe;
  probe.period = schedule.period;
  probe.frequency = schedule.frequency;
  probe.start_date = schedule.start_date;
  probe.last_date = schedule.start_date;
  while (true) {
    const auto next = get_next_date(probe);
    if (!next || *next > limit) return probe.last_date;
    probe.last_date = *next;
  }
}

// Sets the schedule's last date back to its last occurrence on or before `date`; a last date
// already earlier stays.
void rewind(Schedule& schedule, Date date) {
  if (!schedule.last_date || *schedule.last_date <= date) return;
  schedule.last_date = last_occurrence_by(schedule, date);
}

Schedule* find_schedule(Books& books, const Uuid& id) {
  const auto found = std::ranges::find(books.scheduler.schedules, id, &Schedule::id);
  return found == books.scheduler.schedules.end() ? nullptr : &*found;
}

BooksError schedule_not_found() { return BooksError::from_str("Schedule not found"); }

}  // namespace

std::int64_t count_projected_after(const Books& books, Date date) {
  return std::ranges::count_if(books.transactions,
                               [&](const Transaction& t) { return projected_after(t, date); });
}

std::expected<std::int64_t, BooksError> delete_schedule(Books& books, const Uuid& id, Date today) {
  auto& list = books.scheduler.schedules;
  const auto found = std::ranges::find(list, id, &Schedule::id);
  if (found == list.end()) return std::unexpected(schedule_not_found());
  list.erase(found);
  return remove_transactions(books, [&](const Transaction& t) {
    return t.schedule_id == id && projected_after(t, today);
  });
}

std::expected<Replacement, BooksError> replace_projections(Books& books, const Uuid& id,
                                                           Date today) {
  Schedule* schedule = find_schedule(books, id);
  if (schedule == nullptr) return std::unexpected(schedule_not_found());
  Replacement replaced;
  replaced.removed = remove_transactions(books, [&](const Transaction& t) {
    return t.schedule_id == id && projected_after(t, today);
  });
  // The changed template may step on other days: it restarts from its own occurrences.
  schedule->last_date = last_occurrence_by(*schedule, today);
  const auto end = books.scheduler.end_date;
  if (!end || *end <= today) return replaced;
  // Made aside: only this schedule advances.
  Scheduler alone;
  alone.schedules.push_back(*schedule);
  std::vector<Transaction> made = generate(alone, *end);
  replaced.added = static_cast<std::int64_t>(made.size());
  schedule->last_date = alone.schedules.front().last_date;
  books.transactions.insert(books.transactions.end(), std::make_move_iterator(made.begin()),
                            std::make_move_iterator(made.end()));
  std::stable_sort(books.transactions.begin(), books.transactions.end(), earlier_first_entry);
  return replaced;
}

std::int64_t trim_generation(Books& books, Date date) {
  const std::int64_t removed =
      remove_transactions(books, [&](const Transaction& t) { return projected_after(t, date); });
  for (Schedule& schedule : books.scheduler.schedules) rewind(schedule, date);
  books.scheduler.end_date = date;
  return removed;
}

std::expected<void, BooksError> record_transaction(Books& books, const Uuid& id, Date today) {
  const auto found = std::ranges::find(books.transactions, id, &Transaction::id);
  if (found == books.transactions.end()) {
    return std::unexpected(BooksError::from_str("Transaction not found"));
  }
  if (found->status != TransactionStatus::Projected) {
    return std::unexpected(BooksError::from_str("The transaction is already recorded"));
  }
  if (!due_by(*found, today)) {
    return std::unexpected(BooksError::from_str("The transaction is not due yet"));
  }
  found->status = TransactionStatus::Recorded;
  return {};
}

std::expected<std::int64_t, BooksError> record_due(Books& books, const Uuid& account_id,
                                                   Date today) {
  if (!books.accounts.contains(account_id)) {
    return std::unexpected(BooksError::from_str("Invalid account: " + account_id.to_string()));
  }
  std::int64_t recorded = 0;
  for (Transaction& transaction : books.transactions) {
    const bool on_account = std::ranges::any_of(
        transaction.entries, [&](const Entry& e) { return e.account_id == account_id; });
    if (on_account && due_by(transaction, today)) {
      transaction.status = TransactionStatus::Recorded;
      ++recorded;
    }
  }
  return recorded;
}

}  // namespace ledger
