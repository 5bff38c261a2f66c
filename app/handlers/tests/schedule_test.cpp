// Schedule commands: fresh ids shared with the entries, stored order, generation end date.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// Checks how schedules are added, listed, replaced and generated, by sending JSON commands and
// comparing the answers with what household.json holds. SetUp provides the bank and rent accounts,
// since the entries of a schedule name accounts by id. add_schedule gives each schedule its id, so
// a test lists the schedules before it updates one.
constexpr const char* kNil = "00000000-0000-0000-0000-000000000000";

class ScheduleTest : public TempHome {
 protected:
  std::string bank_;
  std::string rent_;

  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset").id.to_string();
    rent_ = add_account("Rent", "Expense").id.to_string();
  }

  std::string schedule(const std::string& id, const std::string& name, const std::string& account,
                       const std::string& schedule_id = kNil) const {
    // Starting on the 31st makes generation deal with shorter months. The account parameter sets
    // the debit side only, so a test can pass an unknown account while the bank entry stays valid.
    return R"({"schedule":{"id":")" + id + R"(","name":")" + name +
           R"(","period":"Months","frequency":1,"start_date":"2024-01-31","end_date":"null","last_date":"null","entries":[)" +
           R"({"schedule_id":")" + schedule_id + R"(","description":"Rent","account_id":")" +
           account + R"(","entry_type":"Debit","amount":"900.00"},)" + R"({"schedule_id":")" +
           schedule_id + R"(","description":"Rent","account_id":")" + bank_ +
           R"(","entry_type":"Credit","amount":"900.00"}]}})";
  }

  std::vector<ledger::Schedule> schedules() {
    auto list = ledger::from_json<std::vector<ledger::Schedule>>(ok("schedules"));
    EXPECT_TRUE(list.has_value());
    return list.value_or(std::vector<ledger::Schedule>{});
  }

  ledger::Books saved_books() const {
    return ledger::from_json<ledger::Books>(read_file(data_dir() / "household.json"))
        .value_or(ledger::Books{});
  }
};

TEST_F(ScheduleTest, AddListUpdate) {
  EXPECT_EQ(ok("schedules"), "[]");
  EXPECT_EQ(console(), "Fetching scheduled transactions\n");
  ok("add_schedule", schedule(kNil, "A", rent_));
  EXPECT_EQ(console(), "Adding schedule: A\n");
  ok("add_schedule", schedule(kNil, "B", rent_));
  auto list = schedules();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "A");
  EXPECT_EQ(list[1].name, "B");
  EXPECT_FALSE(list[0].id.is_nil());
  EXPECT_NE(list[0].id, list[1].id);
  // The entries were sent with a nil schedule_id; adding must replace it with the new schedule's
  // own id.
  for (const auto& e : list[0].entries) EXPECT_EQ(e.schedule_id, list[0].id);
  EXPECT_EQ(saved_books().scheduler.schedules, list);

  // Replaced exactly as received: the all-zero schedule_id stays.
  ok("update_schedule", schedule(list[0].id.to_string(), "A2", rent_));
  EXPECT_EQ(console(), "Updating schedule A2\n");
  const auto after = schedules();
  EXPECT_EQ(after[0].name, "A2");
  EXPECT_TRUE(after[0].entries[0].schedule_id.is_nil());

  const std::string unknown = "6f9619ff-8b86-4011-b42d-00c04fc964ff";
  struct Case {
    const char* command;
    std::string args;
    std::string message;
  };
  // The last case has both an unknown schedule and an unknown account, and its message shows that
  // the account is checked first.
  const Case cases[] = {
      {"add_schedule", schedule(kNil, "C", unknown), "Invalid account: " + unknown},
      {"update_schedule", schedule(unknown, "C", rent_), "Schedule not found"},
      {"update_schedule", schedule(unknown, "C", unknown), "Invalid account: " + unknown},
  };
  const std::string before = read_file(data_dir() / "household.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(fails(c.command, c.args), c.message);
    EXPECT_EQ(console_lines().back(), c.message);
  }
  EXPECT_EQ(read_file(data_dir() / "household.json"), before);
}

TEST_F(ScheduleTest, NextDatesFollowGenerationUntilTheScheduleEnds) {
  EXPECT_EQ(ok("next_dates"), "[]");
  ok("add_schedule", schedule(kNil, "Rent", rent_));
  const std::string id = schedules()[0].id.to_string();
  // Before any generation the next date is the start date itself.
  EXPECT_EQ(ok("next_dates"), R"([{"schedule_id":")" + id + R"(","date":"2024-01-31"}])");
  ok("generate", R"({"date":{"date":"2024-2-15"}})");
  // Generating to February 15 produces January 31 only. The next month has no 31st, so the date
  // falls on its last day, the 29th in the leap year 2024.
  EXPECT_EQ(ok("next_dates"), R"([{"schedule_id":")" + id + R"(","date":"2024-02-29"}])");

  // Ended on its own end date: nothing more is due.
  auto ended = schedules()[0];
  // One day before the pending February 29, so that date now lies past the schedule's end.
  ended.end_date = ledger::Date::parse_iso("2024-02-28").value();
  // The whole parsed schedule is sent back because an update replaces it as received; its id and
  // the last_date set by generation must go along.
  ok("update_schedule", R"({"schedule":)" + ledger::to_json(ended) + "}");
  EXPECT_EQ(ok("next_dates"), R"([{"schedule_id":")" + id + R"(","date":"null"}])");
}

TEST_F(ScheduleTest, GenerateAndEndDate) {
  // No end date exists until something has been generated.
  EXPECT_EQ(ok("end_date"), "null");
  EXPECT_EQ(console(), "");
  ok("add_schedule", schedule(kNil, "Rent", rent_));
  ok("generate", R"({"date":{"date":"2024-4-5"}})");
  EXPECT_EQ(console_lines().front(), "Generating to 2024-04-05");
  // The date was sent as 2024-4-5 and comes back with its zeros filled in.
  EXPECT_EQ(ok("end_date"), R"({"date":"2024-04-05"})");

  const auto books = saved_books();
  ASSERT_EQ(books.transactions.size(), 3u);  // 31 Jan, 29 Feb, 31 Mar
  EXPECT_EQ(books.transactions[1].entries[0].date.to_string(), "2024-02-29");
  EXPECT_EQ(books.transactions[0].status, ledger::TransactionStatus::Projected);
  EXPECT_EQ(books.scheduler.end_date->to_string(), "2024-04-05");
  // The schedule remembers its last generated date, March 31, not the April 5 that generation was
  // asked to reach.
  EXPECT_EQ(books.scheduler.schedules[0].last_date->to_string(), "2024-03-31");

  ok("generate", R"({"date":{"date":"2024-04-05"}})");
  // Generating to the same date again makes no duplicates: after March 31 the next rent is due on
  // April 30, beyond April 5.
  EXPECT_EQ(saved_books().transactions.size(), 3u);
}

}  // namespace
}  // namespace quorvale::testing
