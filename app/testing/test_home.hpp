// A temporary HOME with its own XDG data and configuration folders, so tests never touch the
// real home directory. The variables are restored afterwards. Commands run through `dispatch`
// with their console lines captured in a stream of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "books_file/money_repo.hpp"
#include "commands/dispatch.hpp"
#include "ledger/json.hpp"
#include "test_support/build_paths.hpp"
#include "test_support/environment.hpp"
#include "test_support/files.hpp"
#include "test_support/process.hpp"
#include "test_support/temp_dir.hpp"

namespace quorvale::testing {

namespace fs = std::filesystem;

using test_support::EnvVar;
using test_support::Finished;
using test_support::lines_of;
using test_support::names_in;
using test_support::read_file;
using test_support::write_file;

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<test_support::TempDir>();
    home_ = folder_->path();
    home_var_.set(home_.string());
    data_home_var_.set((home_ / "data").string());
    config_home_var_.set((home_ / "config").string());
  }
  void TearDown() override {
    state_.reset();
    folder_.reset();
  }

  fs::path home() const { return home_; }
  fs::path data_dir() const { return home_ / "data" / "com.quorvale.money"; }
  fs::path config_dir() const { return home_ / "config" / "com.quorvale.money"; }
  fs::path settings_file() const { return config_dir() / "settings.json"; }

  // Start-up as the application does it; console lines land in console(), none on standard
  // output.
  void start() {
    // A new start is a new process: the one before has let go of its books file.
    state_.reset();
    console_stream_.str("");
    ::testing::internal::CaptureStdout();
    auto repo = Repo::load_startup(console_stream_);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    console_ = console_stream_.str();
    ASSERT_TRUE(repo.has_value()) << repo.error().error;
    state_ = std::make_unique<BooksState>();
    state_->repo = std::move(*repo);
  }

  // One command through the dispatcher; its console lines land in console(), none on
  // standard output.
  CommandResult call(std::string_view command, std::string_view args = "{}") {
    console_stream_.str("");
    ::testing::internal::CaptureStdout();
    CommandResult result = dispatch(*state_, command, args);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    console_ = console_stream_.str();
    return result;
  }

  // A call that must succeed; its answer.
  std::string ok(std::string_view command, std::string_view args = "{}") {
    const CommandResult result = call(command, args);
    EXPECT_TRUE(result.has_value()) << command << " " << args << " -> " << result.error();
    return result.value_or("");
  }

  // A call that must fail; its message.
  std::string fails(std::string_view command, std::string_view args = "{}") {
    const CommandResult result = call(command, args);
    EXPECT_FALSE(result.has_value()) << command << " " << args << " answered " << *result;
    return result.has_value() ? "" : result.error().message;
  }

  // The built executable with `words` (and `input` on its standard input), in this test's HOME
  // and XDG folders: it inherits the variables SetUp set.
  static test_support::Launch executable(std::vector<std::string> words, std::string input = {}) {
    words.insert(words.begin(), build_paths::executable);
    return test_support::Launch{std::move(words), std::nullopt, std::move(input)};
  }

  // The process ends: its books file is let go.
  void stop() { state_.reset(); }

  const std::string& console() const { return console_; }
  std::vector<std::string> console_lines() const { return lines_of(console_); }
  Repo& repo() { return state_->repo; }
  BooksState& state() { return *state_; }

  // The open books' accounts, in list order.
  std::vector<ledger::Account> accounts() {
    auto list = ledger::from_json<std::vector<ledger::Account>>(ok("accounts"));
    EXPECT_TRUE(list.has_value()) << list.error();
    return list.value_or(std::vector<ledger::Account>{});
  }

  // Adds an account to the open books; the account as added.
  ledger::Account add_account(const std::string& name, const std::string& type,
                              const std::string& starting = "0") {
    ok("add_account", R"({"account":{"name":")" + name + R"(","account_type":")" + type +
                          R"(","starting_balance":")" + starting + R"("}})");
    return account(name);
  }

  // A schedule "Rent" of 900.00 from `bank` to `rent` on the last day of each month from
  // January 2027, not yet generated.
  void add_monthly_rent(const std::string& bank, const std::string& rent) {
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    ok("add_schedule",
       R"({"schedule":{"id":")" + nil +
           R"(","name":"Rent","period":"Months","frequency":1,"start_date":"2027-01-31",)"
           R"("end_date":"null","last_date":"null","entries":[{"schedule_id":")" +
           nil + R"(","description":"Rent","account_id":")" + rent +
           R"(","entry_type":"Debit","amount":"900.00"},{"schedule_id":")" + nil +
           R"(","description":"Rent","account_id":")" + bank +
           R"(","entry_type":"Credit","amount":"900.00"}]}})");
  }

  // The open books' account of that name; an empty one when there is none.
  ledger::Account account(std::string_view name) {
    for (auto& a : accounts()) {
      if (a.name == name) return a;
    }
    ADD_FAILURE() << "no account named " << name;
    return {};
  }

  // A new books file in the data folder, open and recorded in settings.json.
  void new_books(std::string_view name = "Household") {
    start();
    ok("new_file", R"({"name":")" + std::string(name) + R"("})");
  }

 private:
  std::unique_ptr<test_support::TempDir> folder_;
  fs::path home_;
  EnvVar home_var_{"HOME"};
  EnvVar data_home_var_{"XDG_DATA_HOME"};
  EnvVar config_home_var_{"XDG_CONFIG_HOME"};
  std::unique_ptr<BooksState> state_;
  std::ostringstream console_stream_;  // the console the state was started with
  std::string console_;
};

// Books with Bank (1,000 to start) and Rent, and the monthly rent of 900 generated from January
// to April 2027: four projected transactions.
class RentBooks : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    new_books();
    bank_ = add_account("Bank", "Asset", "1000").id.to_string();
    rent_ = add_account("Rent", "Expense").id.to_string();
    add_monthly_rent(bank_, rent_);
    ok("generate", R"({"date":{"date":"2027-04-30"}})");
  }

  std::string bank_;
  std::string rent_;
};

}  // namespace quorvale::testing
