// Schedules in the books and the generation of their projected transactions.
#include <algorithm>

#include "ledger/books.hpp"

namespace ledger {

namespace {

constexpr const char* kFrequencyTooSmall = "The frequency of a schedule must be at least 1";

// Transactions are placed by their first entry's date; one without entries (only a
// hand-edited file can hold one) goes after every dated transaction.
bool earlier_first_entry(const Transaction& a, const Transaction& b) {
  if (a.entries.empty()) return false;
  if (b.entries.empty()) return true;
  return a.entries.front().date < b.entries.front().date;
}

std::expected<void, BooksError> check_frequency(const Schedule& schedule) {
  if (schedule.frequency < 1) return std::unexpected(BooksError::from_str(kFrequencyTooSmall));
  return {};
}

}  // namespace

std::expected<void, BooksError> validate_schedule(const Books& books,
                                                  const std::vector<ScheduleEntry>& entries) {
  if (entries.empty()) {
    return std::unexpected(
        BooksError::from_str("A schedule must have at least one transaction entry"));
  }
  for (const ScheduleEntry& entry : entries) {
    if (!books.accounts.contains(entry.account_id)) {
      return std::unexpected(
          BooksError::from_str("Invalid account: " + entry.account_id.to_string()));
    }
  }
  return {};
}

std::expected<void, BooksError> add_schedule(Books& books, Schedule schedule) {
  if (auto valid = validate_schedule(books, schedule.entries); !valid) return valid;
  if (auto valid = check_frequency(schedule); !valid) return valid;
  books.scheduler.schedules.push_back(std::move(schedule));
  return {};
}

std::expected<void, BooksError> update_schedule(Books& books, Schedule schedule) {
  if (auto valid = validate_schedule(books, schedule.entries); !valid) return valid;
  return update_schedule(books.scheduler, std::move(schedule));
}

std::expected<void, BooksError> update_schedule(Scheduler& scheduler, Schedule schedule) {
  if (auto valid = check_frequency(schedule); !valid) return valid;
  const auto found = std::find_if(scheduler.schedules.begin(), scheduler.schedules.end(),
                                  [&](const Schedule& stored) { return stored.id == schedule.id; });
  if (found == scheduler.schedules.end()) {
    return std::unexpected(BooksError::from_str("Schedule not found"));
  }
  *found = std::move(schedule);
  return {};
}

const std::vector<Schedule>& schedules(const Books& books) { return books.scheduler.schedules; }

std::optional<Date> end_date(const Books& books) { return books.scheduler.end_date; }

std::vector<Transaction> generate(Scheduler& scheduler, Date end_date) {
  scheduler.end_date = end_date;
  std::vector<Transaction> generated;
  for (Schedule& schedule : scheduler.schedules) {
    // schedule_next gives nothing for a frequency below 1, so every loop ends.
    while (auto next = schedule_next(schedule, end_date)) generated.push_back(std::move(*next));
  }
  std::stable_sort(generated.begin(), generated.end(), earlier_first_entry);
  return generated;
}

void generate(Books& books, Date end_date) {
  std::vector<Transaction> generated = generate(books.scheduler, end_date);
  books.transactions.insert(books.transactions.end(), std::make_move_iterator(generated.begin()),
                            std::make_move_iterator(generated.end()));
  std::stable_sort(books.transactions.begin(), books.transactions.end(), earlier_first_entry);
}

}  // namespace ledger
