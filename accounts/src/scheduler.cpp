// Schedules in the books and the generation of their projected transactions.
#include <algorithm>
#include <limits>
#include <optional>

#include "ledger/books.hpp"

namespace ledger {

namespace {

constexpr const char* kFrequencyTooSmall = "The frequency of a schedule must be at least 1";

std::expected<void, BooksError> check_frequency(const Schedule& schedule) {
  if (schedule.frequency < 1) return std::unexpected(BooksError::from_str(kFrequencyTooSmall));
  return {};
}

// Days between occurrences of a day or week schedule; none for month and year schedules, and
// for a week step too large to count in days (such a schedule has one occurrence at most).
std::optional<std::int64_t> day_step(const Schedule& schedule) {
  if (schedule.period == ScheduleEnum::Days) return schedule.frequency;
  if (schedule.period != ScheduleEnum::Weeks) return std::nullopt;
  if (schedule.frequency > std::numeric_limits<std::int64_t>::max() / 7) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return schedule.frequency * 7;
}

// The occurrences schedule_next would produce, without producing them; stepping stops once
// `budget` is passed (the result is then budget + 1).
std::int64_t count_occurrences(const Schedule& schedule, Date end_date, std::int64_t budget) {
  if (schedule.frequency < 1) return 0;  // as schedule_next: such a schedule never advances
  const Date last_due =
      schedule.end_date && *schedule.end_date < end_date ? *schedule.end_date : end_date;
  const auto first = get_next_date(schedule);
  if (!first || *first > last_due) return 0;
  if (const auto step = day_step(schedule)) {
    // Every date up to last_due is in the calendar range, so no step in between fails.
    const std::int64_t span = std::int64_t{last_due.days_since_epoch()} - first->days_since_epoch();
    return span / *step + 1;
  }
  // Month steps clamp to month ends, so they are walked; only the dates are copied.
  Schedule probe;
  probe.period = schedule.period;
  probe.frequency = schedule.frequency;
  probe.start_date = schedule.start_date;
  probe.last_date = *first;
  std::int64_t count = 1;
  while (count <= budget) {
    const auto next = get_next_date(probe);
    if (!next || *next > last_due) break;
    probe.last_date = *next;
    ++count;
  }
  return count;
}

// 1234567 as "1,234,567".
std::string grouped(std::int64_t number) {
  std::string digits = std::to_string(number);
  const std::size_t first = digits.starts_with('-') ? 1 : 0;
  for (std::size_t at = digits.size(); at > first + 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

}  // namespace

// One without entries (only a hand-edited file can hold one) goes after every dated transaction.
bool earlier_first_entry(const Transaction& a, const Transaction& b) {
  if (a.entries.empty()) return false;
  if (b.entries.empty()) return true;
  return a.entries.front().date < b.entries.front().date;
}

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

GenerationCount count_generation(const Scheduler& scheduler, Date end_date, std::int64_t limit) {
  GenerationCount total;
  for (const Schedule& schedule : scheduler.schedules) {
    const std::int64_t budget = limit - total.transactions;
    const std::int64_t count = count_occurrences(schedule, end_date, budget);
    if (count > budget && schedule.period != ScheduleEnum::Days &&
        schedule.period != ScheduleEnum::Weeks) {
      total.transactions = limit + 1;
      total.more = true;
      return total;
    }
    // A computed count is exact however large; the sum stays far below the 64-bit range
    // (about 190 million days in the calendar, times the schedules).
    total.transactions += count;
  }
  return total;
}

std::expected<void, BooksError> generate(Books& books, Date end_date, std::int64_t limit) {
  const GenerationCount due = count_generation(books.scheduler, end_date, limit);
  if (due.more || due.transactions > limit) {
    return std::unexpected(BooksError::from_str(
        "Generating to " + end_date.to_string() + " would make " +
        (due.more ? "more than " + grouped(limit) : grouped(due.transactions)) +
        " transactions, more than the " + grouped(limit) + " allowed"));
  }
  // Made aside: a failure while making them (out of memory) leaves the books as they were.
  Scheduler scheduler = books.scheduler;
  std::vector<Transaction> generated = generate(scheduler, end_date);
  books.transactions.reserve(books.transactions.size() + generated.size());
  // Nothing below can fail: the moves fit the reserved room, and the stable sort merges in
  // place when it cannot get a buffer.
  books.transactions.insert(books.transactions.end(), std::make_move_iterator(generated.begin()),
                            std::make_move_iterator(generated.end()));
  books.scheduler = std::move(scheduler);
  std::stable_sort(books.transactions.begin(), books.transactions.end(), earlier_first_entry);
  return {};
}

}  // namespace ledger
