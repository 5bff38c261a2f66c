// Corrections of generated schedules through the dispatcher: the books file before and after.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// Starts from a schedule that has already been generated and checks what counting, trimming,
// deleting, replacing and recording do to its projections. SetUp leaves one monthly rent schedule
// with six projected transactions; each test sends commands and then reads household.json back,
// parsed through saved and stored or as raw bytes through file. Commands that depend on the
// present day receive it as an argument built by today, so these results do not follow the clock.
constexpr const char* kNil = "00000000-0000-0000-0000-000000000000";
// A well-formed id that nothing in these books has. id_dated falls back to it as well, so a date
// that matches no transaction leads to a not found message.
constexpr const char* kUnknown = "6f9619ff-8b86-4011-b42d-00c04fc964ff";

// Monthly rent from 2024-01-31 generated to 2024-06-30: Jan 31, Feb 29, Mar 31, Apr 30,
// May 31, Jun 30, all projected.
class ScheduleCorrectionsTest : public TempHome {
 protected:
  std::string bank_;
  std::string rent_;
  std::string schedule_id_;

  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset").id.to_string();
    rent_ = add_account("Rent", "Expense").id.to_string();
    add_schedule("Rent", "Months", "2024-01-31");
    // The id is made by add_schedule, so it is read back from the file. at(0) throws if no
    // schedule was saved, which fails the test in SetUp.
    schedule_id_ = saved().scheduler.schedules.at(0).id.to_string();
    ok("generate", R"({"date":{"date":"2024-06-30"}})");
  }

  void add_schedule(std::string_view name, std::string_view period, std::string_view start) {
    // Both entries share this prefix with its nil schedule_id, and differ only in account and
    // side. 900.00 debited to rent and 900.00 credited to the bank keep them balanced.
    const std::string line = R"({"schedule_id":")" + std::string(kNil) + R"(","description":")" +
                             std::string(name) + R"(","account_id":")";
    ok("add_schedule", R"({"schedule":{"id":")" + std::string(kNil) + R"(","name":")" +
                           std::string(name) + R"(","period":")" + std::string(period) +
                           R"(","frequency":1,"start_date":")" + std::string(start) +
                           R"(","end_date":"null","last_date":"null","entries":[)" + line + rent_ +
                           R"(","entry_type":"Debit","amount":"900.00"},)" + line + bank_ +
                           R"(","entry_type":"Credit","amount":"900.00"}]}})");
  }

  ledger::Books saved() const {
    // A file that does not parse gives empty books, so a test then fails on the missing schedules
    // or transactions.
    return ledger::from_json<ledger::Books>(read_file(data_dir() / "household.json"))
        .value_or(ledger::Books{});
  }
  std::string file() const { return read_file(data_dir() / "household.json"); }

  // "date P" or "date R" of every stored transaction, in stored order.
  std::vector<std::string> stored() const {
    std::vector<std::string> out;
    for (const auto& t : saved().transactions) {
      // The first entry's date stands for the whole transaction, and a status other than Projected
      // shows as R.
      out.push_back(t.entries.at(0).date.to_string() +
                    (t.status == ledger::TransactionStatus::Projected ? " P" : " R"));
    }
    return out;
  }

  std::string id_dated(std::string_view date) const {
    // The first match in stored order wins, so this needs dates that occur once, as the six rent
    // dates do.
    for (const auto& t : saved().transactions) {
      if (t.entries.at(0).date.to_string() == date) return t.id.to_string();
    }
    return kUnknown;
  }

  static std::string today(std::string_view key, const std::string& id, std::string_view date) {
    // The key is a parameter because the commands name their id differently: id, scheduleId or
    // accountId.
    return R"({")" + std::string(key) + R"(":")" + id + R"(","today":{"date":")" +
           std::string(date) + R"("}})";
  }
};

TEST_F(ScheduleCorrectionsTest, CountingAGenerationChangesNothing) {
  const std::string before = file();
  struct Case {
    const char* date;
    const char* answer;
  };
  // Generation already stands at June 30, so the same date adds nothing. December 31 adds the six
  // month ends from July to December. March 1 lies before the projections of March 31, April 30,
  // May 31 and June 30, so four would go.
  const Case cases[] = {
      {"2024-06-30", R"({"adds":0,"more":false,"allowed":true,"removes":0})"},
      {"2024-12-31", R"({"adds":6,"more":false,"allowed":true,"removes":0})"},
      {"2024-03-01", R"({"adds":0,"more":false,"allowed":true,"removes":4})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ok("generate_count", R"({"date":{"date":")" + std::string(c.date) + R"("}})"),
              c.answer);
  }
  EXPECT_EQ(file(), before);
  EXPECT_EQ(console(), "");
  // Past the limit `generate` refuses; a daily schedule is counted exactly however far.
  add_schedule("Coffee", "Days", "2024-07-01");
  // The count covers both schedules: 1000217 days of coffee from 2024-07-01 to 4762-12-31, both
  // included, and 32862 months of rent after June 2024, together 1033079.
  EXPECT_EQ(ok("generate_count", R"({"date":{"date":"4762-12-31"}})"),
            R"({"adds":1033079,"more":false,"allowed":false,"removes":0})");
}

TEST_F(ScheduleCorrectionsTest, TrimmingTakesTheGenerationBack) {
  EXPECT_EQ(ok("trim_generation", R"({"date":{"date":"2024-03-01"}})"), R"({"removed":4})");
  EXPECT_EQ(console(), "Taking the generation back to 2024-03-01\n");
  EXPECT_EQ(stored(), (std::vector<std::string>{"2024-01-31 P", "2024-02-29 P"}));
  const auto books = saved();
  // The two dates differ on purpose: the scheduler keeps the date asked for, while the schedule's
  // last_date falls back to its last remaining projection, February 29.
  EXPECT_EQ(books.scheduler.end_date->to_string(), "2024-03-01");
  EXPECT_EQ(books.scheduler.schedules.at(0).last_date->to_string(), "2024-02-29");
  EXPECT_EQ(ok("end_date"), R"({"date":"2024-03-01"})");
}

TEST_F(ScheduleCorrectionsTest, DeletingAScheduleKeepsWhatIsRecordedOrDue) {
  // April 30 lies after the March 15 used below, so being recorded is all that keeps it.
  ok("record_transaction", today("id", id_dated("2024-04-30"), "2024-04-30"));
  EXPECT_EQ(ok("delete_schedule", today("scheduleId", schedule_id_, "2024-03-15")),
            R"({"removed":3})");
  EXPECT_EQ(console(), "Deleting schedule " + schedule_id_ + "\n");
  // March, May and June go; January and February are due, April is recorded.
  EXPECT_EQ(stored(), (std::vector<std::string>{"2024-01-31 P", "2024-02-29 P", "2024-04-30 R"}));
  EXPECT_TRUE(saved().scheduler.schedules.empty());

  const std::string before = file();
  EXPECT_EQ(fails("delete_schedule", today("scheduleId", schedule_id_, "2024-03-15")),
            "Schedule not found");
  EXPECT_EQ(console_lines().back(), "Schedule not found");
  EXPECT_EQ(file(), before);
}

TEST_F(ScheduleCorrectionsTest, ReplacingProjectionsAfterAChange) {
  auto changed = saved().scheduler.schedules.at(0);
  // Both entries change to 950.00, so the schedule stays balanced.
  for (auto& line : changed.entries) line.amount = ledger::Decimal::parse("950.00").value();
  ok("update_schedule", R"({"schedule":)" + ledger::to_json(changed) + "}");
  // The four dated after March 15 are removed and made again on the same dates at the new amount.
  // January and February were already due and keep 900.00.
  EXPECT_EQ(ok("replace_projections", today("scheduleId", schedule_id_, "2024-03-15")),
            R"({"removed":4,"added":4})");
  EXPECT_EQ(console(), "Replacing the projections of schedule " + schedule_id_ + "\n");
  EXPECT_EQ(stored(), (std::vector<std::string>{"2024-01-31 P", "2024-02-29 P", "2024-03-31 P",
                                                "2024-04-30 P", "2024-05-31 P", "2024-06-30 P"}));
  const auto books = saved();
  for (std::size_t n = 0; n < books.transactions.size(); ++n) {
    EXPECT_EQ(books.transactions[n].entries[0].amount.to_string(), n < 2 ? "900.00" : "950.00");
  }
  EXPECT_EQ(books.scheduler.schedules.at(0).last_date->to_string(), "2024-06-30");
  EXPECT_EQ(fails("replace_projections", today("scheduleId", kUnknown, "2024-03-15")),
            "Schedule not found");
}

TEST_F(ScheduleCorrectionsTest, RecordingDueProjections) {
  // Recorded on its own date, which shows that a transaction counts as due on the day itself.
  EXPECT_EQ(ok("record_transaction", today("id", id_dated("2024-01-31"), "2024-01-31")), "null");
  EXPECT_EQ(console(), "Recording transaction " + id_dated("2024-01-31") + "\n");
  EXPECT_EQ(stored().front(), "2024-01-31 R");

  const std::string before = file();
  struct Case {
    std::string args;
    const char* message;
  };
  // January 31 was recorded above and May 31 is still ahead on April 1. The last case names a due
  // projection but leaves out today, so it fails on its arguments.
  const Case refused[] = {
      {today("id", id_dated("2024-05-31"), "2024-04-01"), "The transaction is not due yet"},
      {today("id", id_dated("2024-01-31"), "2024-04-01"), "The transaction is already recorded"},
      {today("id", kUnknown, "2024-04-01"), "Transaction not found"},
      {R"({"id":")" + id_dated("2024-02-29") + R"("})",
       "invalid args `today` for command `record_transaction`: command record_transaction "
       "missing required key today"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(fails("record_transaction", c.args), c.message);
  }
  EXPECT_EQ(file(), before);

  // On April 1 the projections of February 29 and March 31 are due; January 31 is recorded already
  // and is not counted again.
  EXPECT_EQ(ok("record_due", today("accountId", bank_, "2024-04-01")), R"({"recorded":2})");
  EXPECT_EQ(stored(), (std::vector<std::string>{"2024-01-31 R", "2024-02-29 R", "2024-03-31 R",
                                                "2024-04-30 P", "2024-05-31 P", "2024-06-30 P"}));
  // The due transactions also have a rent entry, but they were just recorded through the bank, and
  // the other three are still ahead.
  EXPECT_EQ(ok("record_due", today("accountId", rent_, "2024-04-01")), R"({"recorded":0})");
  EXPECT_EQ(fails("record_due", today("accountId", kUnknown, "2024-04-01")),
            std::string("Invalid account: ") + kUnknown);
}

}  // namespace
}  // namespace quorvale::testing
