// Synthetic books for benchmarks: a household's accounts of every type, N two-entry
// transactions spread over twenty years, and monthly schedules not yet generated. The same
// data can be written as a ledger-cli journal, so other tools read exactly what Quorvale reads.
// Everything is derived from a seed, so two runs produce the same files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "ledger/books.hpp"

namespace bench {

struct GenOptions {
  std::int64_t transactions = 10'000;
  int schedules = 20;  // monthly, starting the day after the history ends
  int years = 20;      // span of the recorded history
  std::uint64_t seed = 20240105;
  // The second data set: descriptions of 60 to 90 bytes (a payee and a memo), and the bank on
  // one side of two in three transactions.
  bool long_descriptions = false;
};

struct GeneratedBooks {
  ledger::Books books;
  ledger::Uuid bank;            // the busiest account: most transactions touch it
  ledger::Date history_start;   // first recorded transaction
  ledger::Date schedule_start;  // first day of the schedules (after the history)
  ledger::Date schedule_end;    // `years` years of occurrences from schedule_start, inclusive
  std::unordered_map<ledger::Uuid, std::string> journal_names;  // "Assets:Bank" and so on
};

GeneratedBooks generate_books(const GenOptions& options);

// The recorded transactions (and the accounts' starting balances as one opening
// transaction) in ledger-cli's journal syntax, which hledger reads too.
std::expected<void, std::string> write_journal(const std::filesystem::path& path,
                                               const GeneratedBooks& generated);

// The schedules as hledger periodic transaction rules ("~ every 5th day of month from ...").
std::expected<void, std::string> write_forecast_rules(const std::filesystem::path& path,
                                                      const GeneratedBooks& generated);

// A bank statement of `rows` rows: header Date,Description,Amount, dates as %d/%m/%Y,
// signed amounts with two decimals.
std::expected<void, std::string> write_statement(const std::filesystem::path& path,
                                                 std::int64_t rows, std::uint64_t seed);

// Books with the same accounts and settings but no transactions or schedules.
ledger::Books accounts_only(const ledger::Books& books);

// A hand-entered two-entry transaction against the bank (all-zero ids, as the page sends it).
ledger::Transaction sample_transaction(const GeneratedBooks& generated);

}  // namespace bench
