/*
 * Tests what is checked when a schedule is saved, which dates generation makes from it and how
 * large a generation may be. Generating into the books adds projected transactions, sorts the
 * whole list and moves last_date and the overall end date on, so the order of calls matters: a
 * later call goes on from last_date. Some tests write the schedule list directly, to hold values
 * that saving refuses. count_generation gives the number without making the transactions, and a
 * generation over the limit is refused with the books unchanged.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "ledger/books.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

std::vector<std::string> dates(const std::vector<Transaction>& list) {
  std::vector<std::string> out;
  for (const Transaction& t : list) {
    // A transaction without entries has no first date, and front() on an empty vector is
    // undefined, so "-" keeps its place in the list.
    out.push_back(t.entries.empty() ? "-" : t.entries.front().date.to_string());
  }
  return out;
}

class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() : books(Books::build_empty("Home")) {
    add_account(books, account(1, "Bank", AccountType::Asset));
    add_account(books, account(2, "Rent", AccountType::Expense));
  }
  // A failed ASSERT returns from add() alone, and the calling test goes on.
  void add(Schedule s) { ASSERT_TRUE(add_schedule(books, std::move(s)).has_value()); }

  Books books;
};

TEST_F(SchedulerTest, SavingAScheduleChecksEntriesThenFrequencyThenId) {
  // The first three schedules break more than one rule on update, to show which is reported first.
  // This one has no entries and a frequency of 0; unknown_account names account 9 and has a
  // frequency of 0; zero has an id that is not in the books. Only valid gets as far as the id
  // check.
  Schedule no_entries = schedule(50, "2023-01-01", ScheduleEnum::Months);
  no_entries.entries.clear();
  no_entries.frequency = 0;
  Schedule unknown_account = schedule(50, "2023-01-01", ScheduleEnum::Months, 0, 9);
  const Schedule zero = schedule(50, "2023-01-01", ScheduleEnum::Months, 0);
  const Schedule valid = schedule(50, "2023-01-01", ScheduleEnum::Months);
  static const std::string kNoEntries = "A schedule must have at least one transaction entry";
  static const std::string kUnknown = "Invalid account: 00000000-0000-0000-0000-000000000009";
  static const std::string kFrequency = "The frequency of a schedule must be at least 1";

  EXPECT_EQ(add_schedule(books, no_entries).error().error, kNoEntries);
  EXPECT_EQ(add_schedule(books, unknown_account).error().error, kUnknown);
  EXPECT_EQ(add_schedule(books, zero).error().error, kFrequency);
  EXPECT_TRUE(schedules(books).empty());

  EXPECT_EQ(update_schedule(books, no_entries).error().error, kNoEntries);
  EXPECT_EQ(update_schedule(books, unknown_account).error().error, kUnknown);
  EXPECT_EQ(update_schedule(books, zero).error().error, kFrequency);
  EXPECT_EQ(update_schedule(books, valid).error().error, "Schedule not found");
}

// add_schedule accepts two schedules with one id. The update replaces last_date too, so a caller
// who wants generation to go on from where it stopped has to pass the old last_date along.
TEST_F(SchedulerTest, UpdateReplacesTheFirstMatchWhole) {
  add(schedule(50, "2023-01-01", ScheduleEnum::Months));
  add(schedule(50, "2023-01-01", ScheduleEnum::Days));
  Schedule changed = schedule(50, "2024-06-01", ScheduleEnum::Weeks, 3);
  changed.name = "Renamed";
  changed.last_date = day("2024-06-01");
  changed.end_date = day("2025-01-01");
  ASSERT_TRUE(update_schedule(books, changed).has_value());
  EXPECT_EQ(schedules(books)[0], changed);
  EXPECT_EQ(schedules(books)[1].period, ScheduleEnum::Days);
}

// The day is cut to the length of the month but not lost: after 2023-02-28 comes 2023-03-31, not
// 2023-03-28. The occurrence in May falls after 2023-05-15 and waits for the next call, which
// makes two more, for May and June.
TEST_F(SchedulerTest, GenerationContinuesWhereItStopped) {
  add(schedule(50, "2023-01-31", ScheduleEnum::Months));
  generate(books, day("2023-05-15"));
  EXPECT_EQ(dates(books.transactions),
            (std::vector<std::string>{"2023-01-31", "2023-02-28", "2023-03-31", "2023-04-30"}));
  EXPECT_EQ(schedules(books)[0].last_date, day("2023-04-30"));
  EXPECT_EQ(end_date(books), day("2023-05-15"));

  generate(books, day("2023-06-30"));
  EXPECT_EQ(books.transactions.size(), 6u);
  EXPECT_EQ(dates(books.transactions).back(), "2023-06-30");

  generate(books, day("2023-06-30"));  // nothing is due twice
  EXPECT_EQ(books.transactions.size(), 6u);
}

TEST_F(SchedulerTest, GeneratedTransactionsAreProjectedWithFreshIds) {
  add(schedule(50, "2023-03-01", ScheduleEnum::Weeks, 2));
  const auto generated = generate(books.scheduler, day("2023-03-31"));
  EXPECT_EQ(dates(generated), (std::vector<std::string>{"2023-03-01", "2023-03-15", "2023-03-29"}));
  std::set<Uuid> ids;
  for (const Transaction& t : generated) {
    EXPECT_EQ(t.status, TransactionStatus::Projected);
    EXPECT_EQ(t.schedule_id, id(50));
    ids.insert(t.id);
    for (const Entry& e : t.entries) ids.insert(e.id);
    EXPECT_EQ(t.entries[0].description, "Line one");
    EXPECT_EQ(t.entries[1].description, "Line two");
  }
  // Three transactions with two entries each give 3 + 6 = 9 ids. A set drops duplicates, so a
  // repeated id would lower the number.
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_TRUE(books.transactions.empty());  // the Scheduler form leaves the books alone
}

// last_date stays empty, as no occurrence was made, while the end date still moves to the day
// asked for.
TEST_F(SchedulerTest, NothingDueStillRecordsTheGenerationDate) {
  add(schedule(50, "2024-01-01", ScheduleEnum::Months));
  generate(books, day("2023-12-31"));
  EXPECT_TRUE(books.transactions.empty());
  EXPECT_FALSE(schedules(books)[0].last_date.has_value());
  EXPECT_EQ(end_date(books), day("2023-12-31"));
}

TEST_F(SchedulerTest, GenerationSortsEverythingByFirstEntryDate) {
  add(schedule(50, "2023-01-10", ScheduleEnum::Days, 10));  // 01-10, 01-20, 01-30
  add(schedule(51, "2023-01-20", ScheduleEnum::Months));    // 01-20
  ASSERT_TRUE(add_transaction(books, transaction(1, {entry(1, Side::Debit, "1", "2023-01-25")}))
                  .has_value());
  ASSERT_TRUE(add_transaction(books, transaction(2, {entry(1, Side::Debit, "1", "2023-01-01")}))
                  .has_value());
  // Put in directly and at the front, so finding it last shows that the sort moved it there.
  Transaction no_entries = transaction(3, {});
  books.transactions.insert(books.transactions.begin(), no_entries);  // as a hand-edited file
  generate(books, day("2023-01-31"));

  EXPECT_EQ(dates(books.transactions),
            (std::vector<std::string>{"2023-01-01", "2023-01-10", "2023-01-20", "2023-01-20",
                                      "2023-01-25", "2023-01-30", "-"}));
  // Same-day occurrences keep schedule-list order.
  EXPECT_EQ(books.transactions[2].schedule_id, id(50));
  // Both are dated 2023-01-20, so a sort that does not keep equal items in order could swap them.
  EXPECT_EQ(books.transactions[3].schedule_id, id(51));
  EXPECT_EQ(books.transactions[4].id, id(1));
}

// Double entry is required, the template has a single entry, and its account is deleted before
// generation. The template is still copied as it stands, because accounts are checked when a
// schedule is saved, not when it generates.
TEST_F(SchedulerTest, GeneratedTransactionsAreNotValidated) {
  books.settings.require_double_entry = true;
  Schedule single = schedule(50, "2023-01-01", ScheduleEnum::Months);
  single.entries.pop_back();
  add(single);
  ASSERT_TRUE(delete_account(books, id(1)).has_value());
  generate(books, day("2023-01-01"));
  ASSERT_EQ(books.transactions.size(), 1u);
  EXPECT_EQ(books.transactions[0].entries.size(), 1u);
  // Saving it again now names the missing account.
  EXPECT_EQ(update_schedule(books, single).error().error,
            "Invalid account: 00000000-0000-0000-0000-000000000001");
}

TEST_F(SchedulerTest, GenerationSkipsSchedulesThatCannotAdvance) {
  // Only a hand-edited file can hold these; generation must still end.
  Schedule zero = schedule(50, "2023-01-01", ScheduleEnum::Days, 0);
  // With a last_date set, a step of -3 months would lead to ever earlier dates that do not pass
  // the end, so this schedule has to be skipped.
  Schedule negative = schedule(51, "2023-01-01", ScheduleEnum::Months, -3);
  negative.last_date = day("2023-01-01");
  Schedule huge =
      schedule(52, "2023-01-01", ScheduleEnum::Years, std::numeric_limits<std::int64_t>::max());
  // Assigned directly because add_schedule refuses a frequency of 0. The huge one makes its first
  // occurrence on the start date and then has no next date that fits, so it stops after one. The
  // zero and negative ones make nothing and keep their fields as they were.
  books.scheduler.schedules = {zero, negative, huge,
                               schedule(53, "2023-01-01", ScheduleEnum::Days)};
  generate(books, day("2023-01-02"));
  EXPECT_EQ(dates(books.transactions),
            (std::vector<std::string>{"2023-01-01", "2023-01-01", "2023-01-02"}));
  EXPECT_EQ(books.transactions[0].schedule_id, id(52));
  EXPECT_EQ(books.scheduler.schedules[0], zero);
  EXPECT_EQ(books.scheduler.schedules[1], negative);
}

TEST_F(SchedulerTest, CountingMatchesWhatGenerationMakes) {
  Schedule ended = schedule(55, "2023-01-01", ScheduleEnum::Days, 3);
  ended.end_date = day("2023-01-10");  // 01-01, 04, 07, 10
  Schedule continued = schedule(56, "2023-01-31", ScheduleEnum::Months);
  continued.last_date = day("2023-02-28");  // 03-31, 04-30, ..., 12-31
  Schedule zero = schedule(57, "2023-01-01", ScheduleEnum::Days, 0);
  Schedule huge_weeks =
      schedule(58, "2023-01-01", ScheduleEnum::Weeks, std::numeric_limits<std::int64_t>::max());
  // The start and end dates both count, which gives 365 for the daily row. From a leap day, years
  // without one count too, so 2024 to 2028 gives 5. The last row adds up its schedules: 4 + 10 + 0
  // + 1 = 15.
  const struct {
    const char* name;
    std::vector<Schedule> schedules;
    const char* end;
    std::int64_t count;
  } cases[] = {
      {"no schedules", {}, "2023-12-31", 0},
      {"daily, both limits inclusive",
       {schedule(50, "2023-01-01", ScheduleEnum::Days)},
       "2023-12-31",
       365},
      {"starts after the end", {schedule(50, "2024-01-01", ScheduleEnum::Days)}, "2023-12-31", 0},
      {"every second week", {schedule(51, "2023-03-01", ScheduleEnum::Weeks, 2)}, "2023-03-31", 3},
      {"monthly on the 31st", {schedule(52, "2023-01-31", ScheduleEnum::Months)}, "2023-05-15", 4},
      {"yearly from a leap day",
       {schedule(53, "2024-02-29", ScheduleEnum::Years)},
       "2028-02-29",
       5},
      {"the schedule's own end date", {ended}, "2023-12-31", 4},
      {"from the last generated date", {continued}, "2023-12-31", 10},
      {"cannot advance", {zero, huge_weeks}, "2023-12-31", 1},
      {"all together", {ended, continued, zero, huge_weeks}, "2023-12-31", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    books.scheduler.schedules = c.schedules;
    // Transactions left from the previous case would be added to the size compared below.
    books.transactions.clear();
    // Counting has to come before generating, because generate moves last_date on and a later
    // count would start from there. A false more means that the number is complete and not just
    // where counting stopped.
    const GenerationCount count = count_generation(books.scheduler, day(c.end), kGenerationLimit);
    EXPECT_EQ(count.transactions, c.count);
    EXPECT_FALSE(count.more);
    ASSERT_TRUE(generate(books, day(c.end)).has_value());
    EXPECT_EQ(static_cast<std::int64_t>(books.transactions.size()), c.count);
  }
}

TEST_F(SchedulerTest, TooLargeAGenerationIsRefusedBeforeAnyIsMade) {
  add(schedule(50, "2024-01-01", ScheduleEnum::Months));
  add(schedule(51, "2024-01-01", ScheduleEnum::Days));
  // This first generation gives both schedules a last_date, so the counts that follow start after
  // January 2024. The 95,711 months stay under the limit and are walked to the end, which lets the
  // total be exact.
  ASSERT_TRUE(generate(books, day("2024-01-31")).has_value());
  const Books before = books;

  // Day counts are computed, so the message gives the whole number.
  auto refused = generate(books, day("9999-12-31"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().error,
            "Generating to 9999-12-31 would make 3,008,854 transactions, more than the 1,000,000 "
            "allowed");  // 95,711 months after January 2024 and 2,913,143 days after 2024-01-31
  EXPECT_EQ(books, before);

  // Month steps are walked, and the walk stops at the limit.
  books.scheduler.schedules.pop_back();
  const Books monthly_only = books;
  // From 2024 to 200000 is 197,976 years, or more than 2.3 million months, so the walk ends early
  // and the message has no exact total. The year has more than four digits and is written with a
  // plus sign.
  refused = generate(books, Date::from_ymd(200000, 1, 1).value());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().error,
            "Generating to +200000-01-01 would make more than 1,000,000 transactions, more than "
            "the 1,000,000 allowed");
  EXPECT_EQ(books, monthly_only);
}

TEST_F(SchedulerTest, TheLimitItselfIsAllowed) {
  add(schedule(50, "2023-01-01", ScheduleEnum::Days));    // 10 to 2023-01-10
  add(schedule(51, "2023-01-01", ScheduleEnum::Months));  // 1 to 2023-01-10
  const Books before = books;
  // The ten days use up the limit and the monthly occurrence of 2023-01-01 goes past it. Counting
  // stops there, so the text says more than 10 and not 11; with a limit of 11 the count is exact.
  auto refused = generate(books, day("2023-01-10"), 10);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(
      refused.error().error,
      "Generating to 2023-01-10 would make more than 10 transactions, more than the 10 allowed");
  EXPECT_EQ(books, before);
  EXPECT_EQ(count_generation(books.scheduler, day("2023-01-10"), 11).transactions, 11);
  ASSERT_TRUE(generate(books, day("2023-01-10"), 11).has_value());
  EXPECT_EQ(books.transactions.size(), 11u);

  // A million days is computed, not stepped, and is allowed; one more is not.
  Scheduler daily;
  daily.schedules = {schedule(52, "2000-01-01", ScheduleEnum::Days)};
  // Both ends count, so adding 999,999 days gives 1,000,000 occurrences. One day more goes over
  // the limit, yet more stays false because the number was worked out in full.
  const Date last = day("2000-01-01").add_days(999'999).value();
  EXPECT_EQ(count_generation(daily, last, kGenerationLimit).transactions, 1'000'000);
  const GenerationCount over = count_generation(daily, last.add_days(1).value(), kGenerationLimit);
  EXPECT_EQ(over.transactions, 1'000'001);
  EXPECT_FALSE(over.more);
}

}  // namespace
}  // namespace ledger
