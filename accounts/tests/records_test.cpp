/*
 * Pins down the record-level rules of the ledger: which side an account type grows on, how a
 * posting changes a balance, and how a schedule turns into dated transactions. The schedule tests
 * share one template builder and a loop that drains a schedule. That loop relies on each
 * successful schedule_next storing the date it used in last_date, because the following date is
 * worked out from there. Refusals are tested for side effects too: a failed posting leaves the
 * entry without a balance, and a refused step leaves the schedule as it was.
 */
#include "ledger/records.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "ledger_test_support.hpp"
#include "test_support/same_decimal.hpp"

namespace ledger {
namespace {

using namespace testing_support;

TEST(RecordsTest, SidesAndNormalBalances) {
  EXPECT_EQ(opposite(Side::Debit), Side::Credit);
  EXPECT_EQ(opposite(Side::Credit), Side::Debit);
  static const struct {
    AccountType type;
    Side normal;
  } cases[] = {{AccountType::Asset, Side::Debit},
               {AccountType::Expense, Side::Debit},
               {AccountType::Liability, Side::Credit},
               {AccountType::Revenue, Side::Credit},
               {AccountType::Equity, Side::Credit}};
  for (const auto& c : cases) {
    EXPECT_EQ(normal_balance(account(1, "A", c.type)), c.normal);
  }
}

// A posting on the account's normal side adds and one on the other side subtracts. An expense is
// normally a debit, so crediting 25 against 100 gives 75, while the same credit to a liability
// gives 125. Balances may fall below zero, as the equity row shows.
TEST(RecordsTest, UpdateBalancePostsOnTheNormalSideAndStoresTheResult) {
  static const struct {
    AccountType type;
    Side side;
    std::string_view before, posted, after;
  } cases[] = {
      {AccountType::Expense, Side::Credit, "100", "25", "75"},
      {AccountType::Liability, Side::Credit, "100", "25", "125"},
      {AccountType::Asset, Side::Debit, "100.00", "10.5", "110.50"},  // larger scale kept
      {AccountType::Asset, Side::Debit, "100", "-30", "70"},          // sign used as given
      {AccountType::Equity, Side::Debit, "0", "0.01", "-0.01"},
      {AccountType::Revenue, Side::Credit, "-5", "5", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + std::string(c.posted));
    // Not const, because update_balance writes the new balance into the entry as well as returning
    // it.
    Entry e = entry(1, c.side, c.posted);
    const auto result = update_balance(e, amount(c.before), account(1, "A", c.type));
    ASSERT_TRUE(result.has_value());
    // Compared as text so that the scale counts: 110.5 would fail where 110.50 is expected.
    EXPECT_EQ(result->to_string(), c.after);
    ASSERT_TRUE(e.balance.has_value());
    EXPECT_TRUE(test_support::same_decimal(*e.balance, *result));
  }
}

TEST(RecordsTest, UpdateBalanceOverflowNamesTheAccountAndLeavesTheEntry) {
  // This is 2^96 - 1. A debit of 1 to an asset adds to it, so the sum cannot be held.
  const Decimal largest = amount("79228162514264337593543950335");
  Entry e = entry(1, Side::Debit, "1");
  const auto result = update_balance(e, largest, account(1, "Bank", AccountType::Asset));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().error, "The balance of account Bank is too large to hold");
  EXPECT_FALSE(e.balance.has_value());
}

// Leaves last_date and end_date unset, so the first occurrence is the start date itself and only
// the caller's limit ends the run. Tests that need either date set it afterwards.
Schedule schedule_from(std::string_view start, ScheduleEnum period, std::int64_t frequency) {
  Schedule s;
  s.id = id(90);
  s.name = "Rent";
  s.period = period;
  s.frequency = frequency;
  s.start_date = day(start);
  s.entries = {ScheduleEntry{id(90), "Rent due", id(1), Side::Credit, amount("1200.00")}};
  return s;
}

// Takes the schedule by value, since every step moves last_date and the caller's copy must stay
// put. The loop ends when schedule_next returns nothing, and front() needs a template with at
// least one entry.
std::vector<std::string> occurrences(Schedule s, std::string_view until) {
  std::vector<std::string> dates;
  while (auto t = schedule_next(s, day(until)))
    dates.push_back(t->entries.front().date.to_string());
  return dates;
}

// Month and year steps start from the previous occurrence, not from the start day. Starting on
// 01-29, February is shortened to 02-28; its day is below 29, so the next date is the month's end,
// 03-31. That gives 04-30, and as 30 is not below 29, the day is kept and 05-30 follows. Starting
// on 01-31, 04-30 does count as shortened and leads to 05-31.
TEST(RecordsTest, OccurrenceDatesFollowTheCalendar) {
  static const struct {
    std::string_view start;
    ScheduleEnum period;
    std::int64_t frequency;
    std::string_view until;
    std::vector<std::string> dates;
  } cases[] = {
      {"2023-01-31",
       ScheduleEnum::Months,
       1,
       "2023-06-30",
       {"2023-01-31", "2023-02-28", "2023-03-31", "2023-04-30", "2023-05-31", "2023-06-30"}},
      {"2023-01-30",
       ScheduleEnum::Months,
       1,
       "2023-06-30",
       {"2023-01-30", "2023-02-28", "2023-03-31", "2023-04-30", "2023-05-30", "2023-06-30"}},
      {"2023-01-29",
       ScheduleEnum::Months,
       1,
       "2023-06-30",
       {"2023-01-29", "2023-02-28", "2023-03-31", "2023-04-30", "2023-05-30", "2023-06-30"}},
      {"2023-01-15",
       ScheduleEnum::Months,
       1,
       "2023-04-30",
       {"2023-01-15", "2023-02-15", "2023-03-15", "2023-04-15"}},
      {"2024-02-29",
       ScheduleEnum::Years,
       1,
       "2028-12-31",
       {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
      {"2023-03-01",
       ScheduleEnum::Weeks,
       2,
       "2023-03-31",
       {"2023-03-01", "2023-03-15", "2023-03-29"}},
      {"2023-12-25",
       ScheduleEnum::Days,
       10,
       "2024-01-15",
       {"2023-12-25", "2024-01-04", "2024-01-14"}},
      // A shortened date moves to its month's end, so May lands on the 31st.
      {"2023-11-30",
       ScheduleEnum::Months,
       3,
       "2024-11-30",
       {"2023-11-30", "2024-02-29", "2024-05-31", "2024-08-31", "2024-11-30"}},
      {"2023-12-31",
       ScheduleEnum::Years,
       2,
       "2028-01-01",
       {"2023-12-31", "2025-12-31", "2027-12-31"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start));
    EXPECT_EQ(occurrences(schedule_from(c.start, c.period, c.frequency), c.until), c.dates);
  }
}

TEST(RecordsTest, NextDateStartsAtStartDateWhateverThePeriod) {
  Schedule s = schedule_from("2023-05-17", ScheduleEnum::Years, 3);
  EXPECT_EQ(get_next_date(s)->to_string(), "2023-05-17");
  // With a last date set, the period is applied: 2023 plus 3 years gives 2026.
  s.last_date = day("2023-05-17");
  EXPECT_EQ(get_next_date(s)->to_string(), "2026-05-17");
  EXPECT_EQ(s.last_date, day("2023-05-17"));  // asking does not move the schedule
}

TEST(RecordsTest, ScheduleNextLimitsAreInclusive) {
  Schedule s = schedule_from("2023-01-10", ScheduleEnum::Days, 5);
  // One day short of the start date nothing is generated, and last_date must stay empty or the
  // first occurrence would be lost.
  EXPECT_FALSE(schedule_next(s, day("2023-01-09")).has_value());
  EXPECT_FALSE(s.last_date.has_value());
  EXPECT_TRUE(schedule_next(s, day("2023-01-10")).has_value());

  // The next date, 01-10 plus 5 days, is exactly the end date and is still generated. The one
  // after, 01-20, is refused by end_date alone, as the limit passed in is far later.
  s.end_date = day("2023-01-15");
  EXPECT_TRUE(schedule_next(s, day("2023-12-31")).has_value());  // on its own end date
  EXPECT_FALSE(schedule_next(s, day("2023-12-31")).has_value());
  EXPECT_EQ(s.last_date, day("2023-01-15"));
}

TEST(RecordsTest, ScheduleNextBuildsAProjectedTransactionFromTheTemplate) {
  Schedule s = schedule_from("2023-02-01", ScheduleEnum::Months, 1);
  s.entries.push_back(ScheduleEntry{id(90), "Rent paid", id(2), Side::Debit, amount("1200.00")});
  const auto t = schedule_next(s, day("2023-02-01"));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->status, TransactionStatus::Projected);
  EXPECT_EQ(t->schedule_id, s.id);
  ASSERT_EQ(t->entries.size(), 2u);
  // The set drops duplicates, so the transaction id and two entry ids make three only if they all
  // differ.
  std::set<Uuid> ids = {t->id};
  for (std::size_t i = 0; i < 2; ++i) {
    const Entry& e = t->entries[i];
    ids.insert(e.id);
    EXPECT_EQ(e.transaction_id, t->id);
    EXPECT_EQ(e.date, day("2023-02-01"));
    EXPECT_EQ(e.description, s.entries[i].description);
    EXPECT_EQ(e.account_id, s.entries[i].account_id);
    EXPECT_EQ(e.entry_type, s.entries[i].entry_type);
    EXPECT_TRUE(test_support::same_decimal(e.amount, s.entries[i].amount));
    EXPECT_FALSE(e.balance.has_value());
  }
  EXPECT_EQ(ids.size(), 3u);  // fresh and distinct
}

// Zero and negative frequencies, and steps that leave the calendar, must end the schedule rather
// than wrap or fail. The zero row has no last date, so the frequency is checked even when the
// start date would need no step. For kMax / 12 years and kMax / 7 weeks the count still fits 64
// bits as months or days, yet the date does not exist; 300000 years from 2023 also passes the last
// year, 262142.
TEST(RecordsTest, ScheduleNextEndsForFrequenciesItCannotStepBy) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  static const struct {
    ScheduleEnum period;
    std::int64_t frequency;
    bool has_last_date;
  } cases[] = {
      {ScheduleEnum::Days, 0, false},         {ScheduleEnum::Months, -1, true},
      {ScheduleEnum::Days, kMax, true},       {ScheduleEnum::Weeks, kMax, true},
      {ScheduleEnum::Months, kMax, true},     {ScheduleEnum::Years, kMax, true},
      {ScheduleEnum::Years, kMax / 12, true}, {ScheduleEnum::Weeks, kMax / 7, true},
      {ScheduleEnum::Years, 300000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    Schedule s = schedule_from("2023-01-01", c.period, c.frequency);
    if (c.has_last_date) s.last_date = day("2023-01-01");
    const Schedule before = s;
    EXPECT_FALSE(schedule_next(s, day("+262142-12-31")).has_value());
    // Compares the whole schedule, so a refusal may not alter any compared field.
    EXPECT_EQ(s, before);
  }
}

// Unlike a bare next date, the due date respects the end date: after 02-28 comes 03-31, which is
// past an end of 03-30, so nothing is due.
TEST(RecordsTest, NextDueIsTheNextDateUntilTheScheduleEnds) {
  static const struct {
    const char* what;
    const char* last;  // "" for none
    const char* end;   // "" for none
    std::int64_t frequency;
    const char* due;  // "" for none
  } cases[] = {
      {"nothing generated yet: the start", "", "", 1, "2023-01-31"},
      {"after the last, keeping to the month's end", "2023-01-31", "", 1, "2023-02-28"},
      {"on its own end date", "2023-01-31", "2023-02-28", 1, "2023-02-28"},
      {"past its end date", "2023-02-28", "2023-03-30", 1, ""},
      {"a frequency it cannot step by", "2023-01-31", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule s = schedule_from("2023-01-31", ScheduleEnum::Months, c.frequency);
    if (*c.last) s.last_date = day(c.last);
    if (*c.end) s.end_date = day(c.end);
    const auto due = next_due(s);
    EXPECT_EQ(due ? due->to_string() : "", c.due);
  }
}

TEST(RecordsTest, ScheduleNextStopsAtTheEndOfTheCalendar) {
  // The second occurrence is the calendar's last day. Working out a third must yield nothing,
  // which is what lets the loop finish.
  Schedule s = schedule_from("+262142-12-30", ScheduleEnum::Days, 1);
  EXPECT_EQ(occurrences(s, "+262142-12-31"),
            (std::vector<std::string>{"+262142-12-30", "+262142-12-31"}));
}

}  // namespace
}  // namespace ledger
