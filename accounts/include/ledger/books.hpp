// One user's set of books in memory: accounts, transactions, schedules and settings.
// Every change goes through the functions below; a failed operation changes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ledger/account_table.hpp"
#include "ledger/budget.hpp"
#include "ledger/error.hpp"
#include "ledger/number_format.hpp"
#include "ledger/records.hpp"
#include "ledger/rules.hpp"

namespace ledger {

struct Settings {
  bool require_double_entry = false;  // every transaction must have at least two entries
  // How the page shows and reads amounts; written to the file only when chosen, so books that
  // never chose keep their exact bytes.
  std::optional<NumberFormat> number_format;
  std::optional<std::string> currency;  // a symbol or code shown with amounts ("€", "CHF")

  friend bool operator==(const Settings&, const Settings&) = default;
};

struct Scheduler {
  std::vector<Schedule> schedules;  // in the order added; generation walks this order
  std::optional<Date> end_date;     // end date of the latest generation

  friend bool operator==(const Scheduler&, const Scheduler&) = default;
};

struct Books {
  Uuid id;
  std::string name;
  std::string version;    // "0.0.3" for new books; kept as read
  AccountTable accounts;  // in the file's order, new accounts last
  Scheduler scheduler;
  std::vector<Transaction> transactions;  // stored order
  Settings settings;
  std::vector<Rule> rules;      // import rules in the user's order; none in most books
  std::vector<Budget> budgets;  // in the order they were set; none in most books

  static Books build_empty(std::string name);

  friend bool operator==(const Books&, const Books&) = default;
};

inline constexpr const char* kBooksVersion = "0.0.3";

// Accounts and transactions.
void add_account(Books& books, Account account);  // also replaces (the update operation)
// Refused while a transaction or an import rule uses the account.
std::expected<void, BooksError> delete_account(Books& books, const Uuid& id);
std::vector<Account> accounts(const Books& books);  // sorted by type ordinal, then name bytes
std::expected<void, BooksError> validate_transaction(const Books& books,
                                                     const std::vector<Entry>& entries);
std::expected<void, BooksError> add_transaction(Books& books, Transaction transaction);
std::expected<void, BooksError> update_transaction(Books& books, Transaction transaction);
std::expected<void, BooksError> delete_transaction(Books& books, const Uuid& id);
const std::vector<Transaction>& transactions(const Books& books);
std::optional<Transaction> transaction(const Books& books, const Uuid& id);

// Schedules (scheduler.cpp). A frequency below 1 is refused when saved.
std::expected<void, BooksError> validate_schedule(const Books& books,
                                                  const std::vector<ScheduleEntry>& entries);
std::expected<void, BooksError> add_schedule(Books& books, Schedule schedule);
std::expected<void, BooksError> update_schedule(Books& books, Schedule schedule);
std::expected<void, BooksError> update_schedule(Scheduler& scheduler, Schedule schedule);
const std::vector<Schedule>& schedules(const Books& books);
std::optional<Date> end_date(const Books& books);
// Whether a comes before b in the stored order generation keeps: by first-entry date.
bool earlier_first_entry(const Transaction& a, const Transaction& b);
// The generation loop: due occurrences of every schedule up to end_date, sorted stably by date.
std::vector<Transaction> generate(Scheduler& scheduler, Date end_date);

// The most transactions one generation may add: more would make books too large to work with.
inline constexpr std::int64_t kGenerationLimit = 1'000'000;

// How many transactions generating to end_date would make, counted without making them. The
// count of a day or week schedule is computed; that of a month or year schedule is stepped
// through, and that stops once the total passes `limit` (`more` then says the count is only
// where it stopped).
struct GenerationCount {
  std::int64_t transactions = 0;
  bool more = false;
};
GenerationCount count_generation(const Scheduler& scheduler, Date end_date, std::int64_t limit);

// Generates into the books and re-sorts the whole transaction list by first-entry date
// (stable; transactions without entries sort last). All or nothing: the schedules advance and
// the transactions are added only once every occurrence is made. A generation that would add
// more than `limit` transactions is refused before any is made:
// "Generating to 9999-12-31 would make 2,904,117 transactions, more than the 1,000,000 allowed"
// (with "more than 1,000,000" for the count where counting stopped).
std::expected<void, BooksError> generate(Books& books, Date end_date,
                                         std::int64_t limit = kGenerationLimit);

// Registers (register.cpp): copies with running balances, in date order.
std::expected<std::vector<Entry>, BooksError> account_entries(const Books& books,
                                                              const Uuid& account_id);
std::expected<std::vector<Transaction>, BooksError> account_transactions(const Books& books,
                                                                         const Uuid& account_id);
// The same rows taken out of books that are let go of afterwards (a process that answers one
// command and ends): the records are moved, not copied, and the books' transactions left empty.
std::expected<std::vector<Transaction>, BooksError> account_transactions(Books&& books,
                                                                         const Uuid& account_id);

}  // namespace ledger
