// Operations on single records: sides, normal balances, posting an entry to a running
// balance, and a schedule's next occurrence.
#include "ledger/records.hpp"

#include <limits>

namespace ledger {

Side opposite(Side side) { return side == Side::Debit ? Side::Credit : Side::Debit; }

Side normal_balance(const Account& account) {
  switch (account.account_type) {
    case AccountType::Asset:
    case AccountType::Expense: return Side::Debit;
    case AccountType::Liability:
    case AccountType::Revenue:
    case AccountType::Equity: break;
  }
  return Side::Credit;
}

std::expected<Decimal, BooksError> next_balance(const Entry& entry, const Decimal& balance,
                                                const Account& account) {
  auto next = entry.entry_type == normal_balance(account) ? add(balance, entry.amount)
                                                          : sub(balance, entry.amount);
  if (!next) {
    return std::unexpected(
        BooksError::from_str("The balance of account " + account.name + " is too large to hold"));
  }
  return *next;
}

std::expected<Decimal, BooksError> update_balance(Entry& entry, const Decimal& balance,
                                                  const Account& account) {
  auto next = next_balance(entry, balance, account);
  if (next) entry.balance = *next;
  return next;
}

namespace {

// Months to shift for one step of a Months or Years schedule; none when it cannot be counted.
std::optional<std::int64_t> month_step(const Schedule& schedule) {
  if (schedule.period == ScheduleEnum::Months) return schedule.frequency;
  if (schedule.frequency > std::numeric_limits<std::int64_t>::max() / 12) return std::nullopt;
  return schedule.frequency * 12;
}

}  // namespace

std::expected<Date, std::string> get_next_date(const Schedule& schedule) {
  if (!schedule.last_date) return schedule.start_date;
  const Date last = *schedule.last_date;
  const std::int64_t frequency = schedule.frequency;
  switch (schedule.period) {
    case ScheduleEnum::Days: return last.add_days(frequency);
    case ScheduleEnum::Weeks:
      if (frequency > std::numeric_limits<std::int64_t>::max() / 7 ||
          frequency < std::numeric_limits<std::int64_t>::min() / 7) {
        return std::unexpected(std::string("date out of range"));
      }
      return last.add_days(frequency * 7);
    case ScheduleEnum::Months:
    case ScheduleEnum::Years: break;
  }
  const auto months = month_step(schedule);
  if (!months) return std::unexpected(std::string("date out of range"));
  auto shifted = last.add_months(*months);
  if (!shifted) return shifted;
  // A date shortened by a short month moves to that month's end, so a schedule on the 31st
  // keeps to the last day of every month.
  if (shifted->day() < schedule.start_date.day()) {
    const int year = shifted->year();
    const int month = shifted->month();
    return Date::from_ymd(year, month, days_in_month(year, month));
  }
  return shifted;
}

std::optional<Date> next_due(const Schedule& schedule) {
  // A frequency below 1 would never move past the end date.
  if (schedule.frequency < 1) return std::nullopt;
  const auto next = get_next_date(schedule);
  if (!next) return std::nullopt;
  if (schedule.end_date && *next > *schedule.end_date) return std::nullopt;
  return *next;
}

std::optional<Transaction> schedule_next(Schedule& schedule, Date end_date) {
  const auto next = next_due(schedule);
  if (!next || *next > end_date) return std::nullopt;

  Transaction transaction;
  transaction.id = Uuid::new_v4();
  transaction.status = TransactionStatus::Projected;
  transaction.schedule_id = schedule.id;
  transaction.entries.reserve(schedule.entries.size());
  for (const ScheduleEntry& line : schedule.entries) {
    Entry entry;
    entry.id = Uuid::new_v4();
    entry.transaction_id = transaction.id;
    entry.date = *next;
    entry.description = line.description;
    entry.account_id = line.account_id;
    entry.entry_type = line.entry_type;
    entry.amount = line.amount;
    transaction.entries.push_back(std::move(entry));
  }
  schedule.last_date = *next;
  return transaction;
}

}  // namespace ledger
