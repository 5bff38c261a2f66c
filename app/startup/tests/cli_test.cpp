// The command-line door, end to end: the built executable with its own temporary HOME.
#include <gtest/gtest.h>

#include <cstdio>

#include "commands/dispatch.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "startup/huge_pages.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// A limit the command line starts under but a statement of 600,000 rows cannot be previewed in.
constexpr std::uint64_t kLimitBytes = std::uint64_t{200} << 20;

class CliTest : public TempHome {
 protected:
  // `quorvale call <words...>` with this test's HOME and XDG folders; `input` on stdin.
  Finished quorvale(std::vector<std::string> words, std::string input = "") {
    words.insert(words.begin(), "call");
    return test_support::run(executable(std::move(words), std::move(input)));
  }
};

TEST_F(CliTest, ASessionThroughTheDoor) {
  Finished run = quorvale({"--verbose", "new_file", R"({"name":"Household"})"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "[]\n");
  EXPECT_NE(run.err.find("Config not found so performing initial setup..."), std::string::npos);
  EXPECT_NE(run.err.find("new_file Household\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(data_dir() / "household.json"));

  run = quorvale(
      {"add_account",
       R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"100.00"}})"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "null\n");
  run = quorvale(
      {"add_account", "-"},
      R"({"account":{"name":"Groceries","account_type":"Expense","starting_balance":"0"}})");
  EXPECT_EQ(run.status, 0) << run.err;

  run = quorvale({"accounts"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto accounts =
      ledger::from_json<std::vector<ledger::Account>>(run.out.substr(0, run.out.size() - 1));
  ASSERT_TRUE(accounts.has_value()) << run.out;
  ASSERT_EQ(accounts->size(), 2u);
  const std::string bank = (*accounts)[0].id.to_string();
  const std::string groceries = (*accounts)[1].id.to_string();

  const std::string nil = "00000000-0000-0000-0000-000000000000";
  const std::string entry_tail = R"(","transaction_id":")" + nil +
                                 R"(","date":"2024-03-01","description":"Market","account_id":")";
  run = quorvale({"--verbose", "add_transaction",
                  R"({"transaction":{"id":")" + nil + R"(","entries":[{"id":")" + nil + entry_tail +
                      groceries + R"(","entry_type":"Debit","amount":"12.50"},{"id":")" + nil +
                      entry_tail + bank +
                      R"(","entry_type":"Credit","amount":"12.50"}],"status":"Recorded"}})"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Adding transaction Transaction { id: "), std::string::npos);

  run = quorvale({"transactions", R"({"accountId":")" + bank + R"("})", "--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Fetching transactions for " + bank),
            run.err.rfind("Fetching transactions for "));
  EXPECT_NE(run.out.find(R"("balance":"87.50")"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);  // the answer alone, on one line

  // The ledger's own lines (the generation listing) go to standard error too.
  run = quorvale(
      {"add_schedule",
       R"({"schedule":{"id":")" + nil +
           R"(","name":"Market","period":"Weeks","frequency":1,)"
           R"("start_date":"2024-03-08","end_date":"null","last_date":"null","entries":[{"schedule_id":")" +
           nil + R"(","description":"Market","account_id":")" + groceries +
           R"(","entry_type":"Debit","amount":"12.50"}]}})"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = quorvale({"--verbose", "generate", "-"}, R"({"date":{"date":"2024-03-31"}})");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "null\n");
  EXPECT_NE(run.err.find("Generating to 2024-03-31"), std::string::npos);
  run = quorvale({"end_date"});
  EXPECT_EQ(run.out, "{\"date\":\"2024-03-31\"}\n");
}

TEST_F(CliTest, FailuresHelpAndStartUp) {
  Finished run =
      quorvale({"transaction", R"({"transactionId":"6f9619ff-8b86-4011-b42d-00c04fc964ff"})"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Transaction 6f9619ff-8b86-4011-b42d-00c04fc964ff not found\n");

  run = quorvale({"Accounts"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "command Accounts not found\n");

  // Asked for, the kind follows the message, which stays as it is.
  const struct {
    std::vector<std::string> words;
    std::string err_end;
  } kinds[] = {
      {{"--error-kind", "Accounts"}, "command Accounts not found\nerror kind: not_found\n"},
      {{"--error-kind", "transaction",
        R"({"transactionId":"6f9619ff-8b86-4011-b42d-00c04fc964ff"})"},
       "Transaction 6f9619ff-8b86-4011-b42d-00c04fc964ff not found\nerror kind: not_found\n"},
      {{"--error-kind", "transaction", "{}"}, "\nerror kind: invalid_argument\n"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.words[1]);
    run = quorvale(k.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.ends_with(k.err_end)) << run.err;
  }

  run = quorvale({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("load_csv"), std::string::npos);
  EXPECT_NE(run.out.find("path: text, account: Account"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("configSettings: ConfigSettings"), std::string::npos) << run.out;

  // Neither folder can be made: start-up fails before any command runs.
  fs::remove_all(home() / "data");
  fs::remove_all(home() / "config");
  write_file(home() / "data", "file");
  write_file(home() / "config", "file");
  run = quorvale({"accounts"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Unable to initialise app: Error while trying to write config file: "),
            std::string::npos)
      << run.err;

  // `about` needs neither the configuration nor the books: it answers without starting up, so
  // it neither fails here nor reads or writes a file.
  run = quorvale({"about"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with(R"({"version":")")) << run.out;
  EXPECT_EQ(run.err, "");
}

// JSON nested far past the readers' limit, as the argument of a change: refused with the
// argument named, the process ending as usual rather than on a crash.
TEST_F(CliTest, DeeplyNestedArgumentsAreRefused) {
  ASSERT_EQ(quorvale({"new_file", R"({"name":"Household"})"}).status, 0);
  const std::string books = read_file(data_dir() / "household.json");
  const Finished run =
      quorvale({"add_account", "-"}, R"({"account":)" + std::string(100'000, '[') + "}");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(
      run.err.ends_with("invalid args `account` for command `add_account`: the arguments "
                        "are not valid JSON: nested deeper than 256 levels\n"))
      << run.err.substr(run.err.size() > 300 ? run.err.size() - 300 : 0);
  EXPECT_EQ(read_file(data_dir() / "household.json"), books);
}

// Under a real memory limit a statement too large to preview is answered as a failed command:
// the process ends on its own with the answer, and the books are as they were.
TEST_F(CliTest, RunningOutOfMemoryIsAnsweredNotAnAbort) {
  ASSERT_EQ(quorvale({"new_file", R"({"name":"Household"})"}).status, 0);
  ASSERT_EQ(
      quorvale({"add_account",
                R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})"})
          .status,
      0);
  const std::string books = read_file(data_dir() / "household.json");
  const std::string account = quorvale({"accounts"}).out;
  std::string csv = "Date,Description,Amount\n";
  for (int i = 0; i < 600'000; ++i) {
    csv += "05/01/2024,Coffee at the corner shop number " + std::to_string(i) + ",-4.50\n";
  }
  write_file(home() / "big.csv", csv);
  test_support::Launch launch =
      executable({"call", "preview_csv",
                  R"({"path":")" + (home() / "big.csv").string() + R"(","account":)" +
                      account.substr(1, account.size() - 3) + "}"});
  // The address space, so the limit is met wherever the memory is asked for.
  launch.argv.insert(launch.argv.begin(),
                     {"/usr/bin/prlimit", "--as=" + std::to_string(kLimitBytes), "--"});
  const Finished run = test_support::run(launch);
  EXPECT_EQ(run.status, 1) << run.err.substr(run.err.size() > 500 ? run.err.size() - 500 : 0);
  EXPECT_NE(run.err.find(out_of_memory_message("preview_csv")), std::string::npos)
      << run.err.substr(run.err.size() > 500 ? run.err.size() - 500 : 0);
  EXPECT_EQ(read_file(data_dir() / "household.json"), books);
}

// Books large enough for the call to weigh its memory layout, and perhaps start again with
// huge pages (the machine decides): the arguments given on standard input still arrive, and
// the answer is the books'.
TEST_F(CliTest, LargeBooksAnswerWhateverTheMemoryLayout) {
  ASSERT_EQ(quorvale({"new_file", R"({"name":"Household"})"}).status, 0);
  for (const char* name : {"Bank", "Groceries"}) {
    ASSERT_EQ(quorvale({"add_account", R"({"account":{"name":")" + std::string(name) +
                                           R"(","account_type":"Asset","starting_balance":"0"}})"})
                  .status,
              0);
  }
  const auto accounts = ledger::from_json<std::vector<ledger::Account>>(quorvale({"accounts"}).out);
  ASSERT_TRUE(accounts.has_value());
  const std::string bank = (*accounts)[0].id.to_string();
  const std::string groceries = (*accounts)[1].id.to_string();
  const fs::path file = data_dir() / "household.json";
  std::string books = read_file(file);
  std::string transactions;
  const auto id = [](int kind, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", kind, n);
    return std::string(text);
  };
  const int count = 30'000;
  for (int n = 0; n < count; ++n) {
    const std::string entry_head = R"({"id":")";
    const std::string common = R"(","transaction_id":")" + id(1, n) +
                               R"(","date":"2024-03-01","description":"Weekly shop at the market )"
                               R"(on the corner","account_id":")";
    transactions += (n ? "," : "") + std::string(R"({"id":")") + id(1, n) + R"(","entries":[)" +
                    entry_head + id(2, n) + common + groceries +
                    R"(","entry_type":"Debit","amount":"12.50","balance":null},)" + entry_head +
                    id(3, n) + common + bank +
                    R"(","entry_type":"Credit","amount":"12.50","balance":null}],)"
                    R"("status":"Recorded","schedule_id":null})";
  }
  const auto at = books.find(R"("transactions":[])");
  ASSERT_NE(at, std::string::npos) << books;
  books.insert(at + std::string_view(R"("transactions":[)").size(), transactions);
  ASSERT_GE(books.size(), kHugePagesFrom);
  write_file(file, books);

  const std::string nil = "00000000-0000-0000-0000-000000000000";
  const std::string entry_tail = R"(","transaction_id":")" + nil +
                                 R"(","date":"2024-04-01","description":"Rent","account_id":")";
  const Finished added = quorvale(
      {"--verbose", "add_transaction", "-"},
      R"({"transaction":{"id":")" + nil + R"(","entries":[{"id":")" + nil + entry_tail + groceries +
          R"(","entry_type":"Debit","amount":"700.00"},{"id":")" + nil + entry_tail + bank +
          R"(","entry_type":"Credit","amount":"700.00"}],"status":"Recorded"}})");
  EXPECT_EQ(added.status, 0) << added.err.substr(0, 2000);
  EXPECT_NE(added.err.find("memory: a first touch costs "), std::string::npos) << added.err;
  // Every transaction read, the new one saved beside them.
  const std::string saved = read_file(file);
  const auto occurrences = [&saved](std::string_view text) {
    std::size_t n = 0;
    for (auto at = saved.find(text); at != std::string::npos; at = saved.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences(R"("description":"Rent")"), 2u);
  EXPECT_EQ(occurrences(R"("transaction_id")"), 2u * count + 2u);

  // `accounts` alone leaves the transactions out of what it keeps; its answer is the same.
  const Finished listed = quorvale({"accounts"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto books_read = ledger::load_books_strict(file);
  ASSERT_TRUE(books_read.has_value());
  EXPECT_EQ(ledger::from_json<std::vector<ledger::Account>>(listed.out),
            ledger::accounts(*books_read));

  // It still reads every transaction: one damaged far into the file keeps the books from
  // loading, in the same words as for a command that keeps them.
  std::string damaged = saved;
  const auto amount = damaged.find(R"("amount":"12.50")", damaged.size() * 3 / 4);
  ASSERT_NE(amount, std::string::npos);
  damaged.replace(amount, 16, R"("amount":"12.5x")");
  write_file(file, damaged);
  const auto refusal = [&](const char* command) {
    const Finished run = quorvale({"--verbose", command});
    const auto at = run.err.find("Could not load the books file");
    return at == std::string::npos ? run.err : run.err.substr(at, run.err.find('\n', at) - at);
  };
  const std::string by_accounts = refusal("accounts");
  EXPECT_TRUE(by_accounts.starts_with("Could not load the books file")) << by_accounts;
  EXPECT_NE(by_accounts.find("12.5x"), std::string::npos) << by_accounts;
  EXPECT_EQ(by_accounts, refusal("schedules"));
}

// A script reads standard output and standard error as they are: without --verbose, a call
// prints its answer or its error and nothing else, whatever start-up did on the way.
TEST_F(CliTest, TheAnswerOrTheErrorAloneUnlessVerbose) {
  const std::string missing = R"({"transactionId":"6f9619ff-8b86-4011-b42d-00c04fc964ff"})";
  const struct {
    const char* what;
    std::vector<std::string> words;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      // The first start writes settings.json and creates the books: console lines, all dropped.
      {"first start and a change", {"new_file", R"({"name":"Household"})"}, 0, "[]\n", ""},
      {"a read", {"accounts"}, 0, "[]\n", ""},
      {"a failed command",
       {"transaction", missing},
       1,
       "",
       "Transaction 6f9619ff-8b86-4011-b42d-00c04fc964ff not found\n"},
      {"refused arguments",
       {"add_account", "{}"},
       1,
       "",
       "invalid args `account` for command `add_account`: command add_account missing required "
       "key account\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Finished run = quorvale(c.words);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }

  // --verbose, before or after the command, brings the console lines back on standard error;
  // standard output still holds the answer alone.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--verbose", "accounts"},
        std::vector<std::string>{"accounts", "--verbose"}}) {
    SCOPED_TRACE(words.front());
    const Finished run = quorvale(words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "[]\n");
    EXPECT_NE(run.err.find("load config from: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Fetching accounts\n"), std::string::npos) << run.err;
  }
  const Finished failed = quorvale({"--verbose", "transaction", missing});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("load config from: "), std::string::npos) << failed.err;
  EXPECT_TRUE(
      failed.err.ends_with("\nTransaction 6f9619ff-8b86-4011-b42d-00c04fc964ff not found\n"))
      << failed.err;
}

}  // namespace
}  // namespace quorvale::testing
