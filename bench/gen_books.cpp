// Writes benchmark data into one folder:
//   books.json       the books file (through the ledger's own writer)
//   books.journal    the same transactions for ledger-cli and hledger
//   forecast.journal the schedules as hledger periodic rules
//   statement.csv    a bank statement for import
// and prints key=value lines the benchmark script reads (the bank account, the forecast span).
//
//   gen_books --out DIR [--transactions N] [--statement-rows M] [--schedules S]
//             [--long-descriptions 1]   (the second data set: see GenOptions)
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "books_gen.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"

namespace {

bool read_count(const char* text, std::int64_t& value) {
  const std::string_view s(text);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc{} && end == s.data() + s.size() && value >= 0;
}

int usage() {
  std::fputs(
      "usage: gen_books --out DIR [--transactions N] [--statement-rows M] [--schedules S] "
      "[--long-descriptions 1]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out;
  bench::GenOptions options;
  std::int64_t statement_rows = 100'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    std::int64_t n = 0;
    if (flag == "--out") {
      out = argv[i + 1];
    } else if (!read_count(argv[i + 1], n)) {
      return usage();
    } else if (flag == "--transactions") {
      options.transactions = n;
    } else if (flag == "--statement-rows") {
      statement_rows = n;
    } else if (flag == "--schedules") {
      options.schedules = static_cast<int>(n);
    } else if (flag == "--long-descriptions") {
      options.long_descriptions = n != 0;
    } else {
      return usage();
    }
  }
  if (out.empty() || argc % 2 == 0) return usage();

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const bench::GeneratedBooks g = bench::generate_books(options);

  const auto check = [](const std::expected<void, std::string>& r, const char* what) {
    if (!r) std::fprintf(stderr, "gen_books: %s: %s\n", what, r.error().c_str());
    return r.has_value();
  };
  if (!check(ledger::save_books(out / "books.json", g.books), "books.json") ||
      !check(bench::write_journal(out / "books.journal", g), "books.journal") ||
      !check(bench::write_forecast_rules(out / "forecast.journal", g), "forecast.journal") ||
      !check(bench::write_statement(out / "statement.csv", statement_rows, options.seed),
             "statement.csv"))
    return 1;

  const ledger::Account& bank = g.books.accounts.at(g.bank);
  std::printf("bank_id=%s\n", g.bank.to_string().c_str());
  std::printf("bank_account=%s\n", g.journal_names.at(g.bank).c_str());
  std::printf("bank_json=%s\n", ledger::to_json(bank).c_str());
  std::printf("schedule_start=%s\n", g.schedule_start.to_string().c_str());
  std::printf("schedule_end=%s\n", g.schedule_end.to_string().c_str());
  std::printf("forecast_until=%s\n", g.schedule_end.add_days(1)->to_string().c_str());
  std::printf("transactions=%zu\n", g.books.transactions.size());
  std::printf("schedules=%zu\n", g.books.scheduler.schedules.size());
  // One hand-entered transaction, for `add_transaction`, and a payee `ledger xact` can match.
  std::printf("sample_transaction=%s\n", ledger::to_json(bench::sample_transaction(g)).c_str());
  if (!g.books.transactions.empty() && !g.books.transactions.back().entries.empty())
    std::printf("xact_payee=%s\n", g.books.transactions.back().entries.front().description.c_str());
  return 0;
}
