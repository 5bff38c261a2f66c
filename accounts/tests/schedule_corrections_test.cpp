/*
 * Checks changes made after schedules have generated transactions: dropping or replacing
 * projections, taking a generation back, and marking projected transactions as recorded. The
 * fixture gives each of its tests the same 20 transactions: 6 for rent, 13 for the gym and 1
 * without a schedule. Tests change the shared books and read them back through owned() and
 * last_date(). Table tests start each case from an unchanged copy, because the expected counts
 * assume the fixture as built.
 */
#include "ledger/schedule_corrections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

constexpr std::uint8_t kRent = 50;  // monthly on the 15th from 2024-01-15
constexpr std::uint8_t kGym = 51;   // every 2 weeks from 2024-01-01

// Books with two schedules generated to 2024-06-30, the April rent already recorded, and a
// hand-entered projected transaction that no schedule owns.
class ScheduleCorrectionsTest : public ::testing::Test {
 protected:
  // The ASSERT macros return from their function and cannot be used in a constructor, so failures
  // here are reported with EXPECT and the test body still runs.
  ScheduleCorrectionsTest() : books(Books::build_empty("Home")) {
    add_account(books, account(1, "Bank", AccountType::Asset));
    add_account(books, account(2, "Rent", AccountType::Expense));
    add_account(books, account(3, "Gym", AccountType::Expense));
    EXPECT_TRUE(add_schedule(books, schedule(kRent, "2024-01-15", ScheduleEnum::Months, 1, 2, 1)));
    EXPECT_TRUE(add_schedule(books, schedule(kGym, "2024-01-01", ScheduleEnum::Weeks, 2, 3, 1)));
    EXPECT_TRUE(add_transaction(books, transaction(90,
                                                   {entry(2, Side::Debit, "5", "2024-05-01"),
                                                    entry(1, Side::Credit, "5", "2024-05-01")},
                                                   TransactionStatus::Projected)));
    EXPECT_TRUE(generate(books, day("2024-06-30")));
    // The status is set directly on the stored transaction, which leaves the rent schedule's
    // last_date at 2024-06-15. Tests rely on this one recorded item having projections both before
    // and after it.
    for (Transaction& t : books.transactions) {
      if (t.schedule_id == id(kRent) && t.entries.front().date == day("2024-04-15")) {
        t.status = TransactionStatus::Recorded;
      }
    }
  }

  // "date status" of the transactions a schedule (or none) owns, in stored order.
  std::vector<std::string> owned(std::optional<std::uint8_t> n) const {
    std::vector<std::string> out;
    for (const Transaction& t : books.transactions) {
      // An empty n becomes an empty optional, which equals the schedule_id of a transaction
      // without a schedule.
      if (t.schedule_id != (n ? std::optional(id(*n)) : std::nullopt)) continue;
      out.push_back(t.entries.front().date.to_string() +
                    (t.status == TransactionStatus::Projected ? " P" : " R"));
    }
    return out;
  }
  std::optional<Date> last_date(std::uint8_t n) const {
    for (const Schedule& s : books.scheduler.schedules) {
      if (s.id == id(n)) return s.last_date;
    }
    // Empty has two meanings: no schedule has that id, or the schedule has no last generated date.
    return std::nullopt;
  }

  Books books;
};

TEST_F(ScheduleCorrectionsTest, DeletingAScheduleKeepsWhatIsRecordedOrDue) {
  const Books before = books;
  // Projections after 2024-03-20 go, while the three due by then stay although still projected.
  // The kept transactions go on carrying the id of the deleted schedule, so following their
  // schedule_id finds no schedule.
  auto removed = delete_schedule(books, id(kRent), day("2024-03-20"));
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, 2);  // May and June; April is recorded
  EXPECT_EQ(owned(kRent), (std::vector<std::string>{"2024-01-15 P", "2024-02-15 P", "2024-03-15 P",
                                                    "2024-04-15 R"}));
  ASSERT_EQ(books.scheduler.schedules.size(), 1U);
  EXPECT_EQ(books.scheduler.schedules.front().id, id(kGym));
  // From 2024-01-01 to 2024-06-17 is 168 days, or 12 steps of 14 days, plus the first date: 13.
  EXPECT_EQ(owned(kGym).size(), 13U);  // the other schedule's transactions are untouched
  EXPECT_EQ(owned(std::nullopt), std::vector<std::string>{"2024-05-01 P"});

  Books unchanged = before;
  EXPECT_EQ(delete_schedule(unchanged, id(99), day("2024-03-20")).error().error,
            "Schedule not found");
  EXPECT_EQ(unchanged, before);
}

TEST_F(ScheduleCorrectionsTest, ReplacingProjectionsFollowsTheChangedTemplate) {
  // Rent was added first, so front() is its schedule. The copy keeps the last_date left by
  // generation, and the update stores it again along with the new start.
  Schedule changed = books.scheduler.schedules.front();
  changed.start_date = day("2024-01-20");
  changed.entries[0].amount = changed.entries[1].amount = amount("12.00");
  ASSERT_TRUE(update_schedule(books, changed));

  // The projections for 2024-05-15 and 2024-06-15 are taken out. The changed schedule also falls
  // on 2024-03-20, but nothing is made for the given day itself. The recorded 2024-04-15 does not
  // stop a projection for 2024-04-20.
  auto replaced = replace_projections(books, id(kRent), day("2024-03-20"));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->removed, 2);
  EXPECT_EQ(replaced->added, 3);  // April, May and June on the 20th, up to the same end date
  EXPECT_EQ(owned(kRent), (std::vector<std::string>{"2024-01-15 P", "2024-02-15 P", "2024-03-15 P",
                                                    "2024-04-15 R", "2024-04-20 P", "2024-05-20 P",
                                                    "2024-06-20 P"}));
  EXPECT_EQ(last_date(kRent), day("2024-06-20"));
  EXPECT_EQ(books.scheduler.end_date, day("2024-06-30"));
  for (const Transaction& t : books.transactions) {
    if (t.schedule_id == id(kRent) && t.entries.front().date > day("2024-04-15")) {
      EXPECT_EQ(t.entries.front().amount, amount("12.00"));
    }
  }
  // The new projections have to be placed by date among the gym's and the loose one, not left at
  // the end.
  EXPECT_TRUE(std::ranges::is_sorted(books.transactions, earlier_first_entry));
  EXPECT_EQ(replace_projections(books, id(99), day("2024-03-20")).error().error,
            "Schedule not found");
}

TEST(ScheduleCorrections, ReplacingBeforeAnyGenerationMakesNothing) {
  Books books = Books::build_empty("Home");
  add_account(books, account(1, "Bank", AccountType::Asset));
  add_account(books, account(2, "Rent", AccountType::Expense));
  ASSERT_TRUE(add_schedule(books, schedule(kRent, "2024-01-15", ScheduleEnum::Months, 1, 2, 1)));
  auto replaced = replace_projections(books, id(kRent), day("2024-03-20"));
  ASSERT_TRUE(replaced);
  // Neither count can be negative, so a sum of 0 means that both are 0. Replacement fills up to
  // the date that generation had reached, and here there is none.
  EXPECT_EQ(replaced->removed + replaced->added, 0);
  EXPECT_TRUE(books.transactions.empty());
}

TEST_F(ScheduleCorrectionsTest, TrimmingTakesTheGenerationBack) {
  struct Case {
    const char* date;
    std::int64_t removed;
    std::optional<Date> rent_last;
    std::optional<Date> gym_last;
  };
  // At 2024-04-20 the gym also loses 2024-04-22, so 2 + 5 = 7. At 2024-01-10 rent loses five and
  // the gym 12 of its 13, which makes 17. The last date follows the trim date, not the
  // transactions left, so rent_last is empty there.
  const Case cases[] = {
      {"2024-06-30", 0, day("2024-06-15"), day("2024-06-17")},
      {"2024-04-30", 6, day("2024-04-15"), day("2024-04-22")},  // rent May, June; gym 4
      {"2024-04-20", 7, day("2024-04-15"), day("2024-04-08")},
      {"2024-01-10", 17, std::nullopt, day("2024-01-01")},  // the recorded April rent stays
      {"2023-12-31", 18, std::nullopt, std::nullopt},
  };
  const Books generated = books;
  for (const Case& c : cases) {
    books = generated;
    SCOPED_TRACE(c.date);
    // Counted first, since trimming removes what is counted. The loose transaction of 2024-05-01
    // is left out: with it, the count for 2024-04-30 would be 7 instead of 6.
    EXPECT_EQ(count_projected_after(books, day(c.date)), c.removed);
    EXPECT_EQ(trim_generation(books, day(c.date)), c.removed);
    EXPECT_EQ(count_projected_after(books, day(c.date)), 0);
    EXPECT_EQ(last_date(kRent), c.rent_last);
    EXPECT_EQ(last_date(kGym), c.gym_last);
    EXPECT_EQ(books.scheduler.end_date, day(c.date));
    EXPECT_EQ(owned(std::nullopt), std::vector<std::string>{"2024-05-01 P"});  // no schedule's
    // Generating again to the old end date brings back as many.
    ASSERT_TRUE(generate(books, day("2024-06-30")));
    // Once its last date is empty, rent starts again from January and makes a projection for
    // 2024-04-15 beside the recorded one. For 2024-01-10, 20 - 17 = 3 are left, and 12 for the gym
    // and 6 for rent make 21.
    EXPECT_EQ(books.transactions.size(),
              generated.transactions.size() + (day(c.date) < day("2024-04-15") ? 1U : 0U));
  }
}

TEST_F(ScheduleCorrectionsTest, RecordingOneProjectedTransaction) {
  // Generated ids are fresh, so the cases find their transactions by date. Without a match an
  // empty Uuid comes back, and a case expecting success would then fail.
  const auto id_dated = [&](std::string_view date) {
    for (const Transaction& t : books.transactions) {
      if (t.schedule_id == id(kRent) && t.entries.front().date == day(date)) return t.id;
    }
    return Uuid{};
  };
  struct Case {
    const char* what;
    Uuid transaction;
    const char* error;  // "" for a success
  };
  const Case cases[] = {
      {"due today", id_dated("2024-03-15"), ""},
      {"due earlier", id_dated("2024-01-15"), ""},
      {"not due", id_dated("2024-05-15"), "The transaction is not due yet"},
      {"recorded", id_dated("2024-04-15"), "The transaction is already recorded"},
      {"unknown", id(99), "Transaction not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Books changed = books;
    const auto recorded = record_transaction(changed, c.transaction, day("2024-03-15"));
    // Compared as a string because == between two const char pointers compares addresses, not
    // text.
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(recorded);
      const auto found = transaction(changed, c.transaction);
      EXPECT_EQ(found->status, TransactionStatus::Recorded);
      EXPECT_EQ(found->schedule_id, id(kRent));  // still known as the schedule's
      // Putting this one status back and comparing the whole books shows that recording changed
      // that field alone.
      Books back = changed;
      for (Transaction& t : back.transactions) {
        if (t.id == c.transaction) t.status = TransactionStatus::Projected;
      }
      EXPECT_EQ(back, books);  // nothing else changed
    } else {
      EXPECT_EQ(recorded.error().error, c.error);
      EXPECT_EQ(changed, books);
    }
  }
}

TEST_F(ScheduleCorrectionsTest, RecordingEverythingDueOnAnAccount) {
  struct Case {
    std::uint8_t account;
    const char* today;
    std::int64_t recorded;
  };
  // The given day itself counts as due, as 2024-03-15 does in the first row. For the bank,
  // 2024-02-01 takes in rent of 2024-01-15 and the gym on 1, 15 and 29 January: 1 + 3 = 4.
  const Case cases[] = {
      {2, "2024-03-15", 3},  // rent Jan to Mar
      {2, "2024-05-01", 4},  // and the loose one; April was recorded already
      {1, "2024-02-01", 4},  // the bank sees both schedules: rent in January, gym three times
      {3, "2023-12-31", 0},
  };
  const Books before = books;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.account) + " " + c.today);
    books = before;
    auto recorded = record_due(books, id(c.account), day(c.today));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, c.recorded);
    for (const Transaction& t : books.transactions) {
      const bool on_account = std::ranges::any_of(
          t.entries, [&](const Entry& e) { return e.account_id == id(c.account); });
      if (on_account && t.entries.front().date <= day(c.today)) {
        EXPECT_EQ(t.status, TransactionStatus::Recorded);
      }
    }
    // An equal count of later projections shows that recording did not reach past the given day.
    EXPECT_EQ(count_projected_after(books, day(c.today)),
              count_projected_after(before, day(c.today)));
  }
  books = before;
  EXPECT_EQ(record_due(books, id(9), day("2024-03-15")).error().error,
            "Invalid account: 00000000-0000-0000-0000-000000000009");
  EXPECT_EQ(books, before);
}

}  // namespace
}  // namespace ledger
