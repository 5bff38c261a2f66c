// Commands as the page runs them, through the dispatcher: recording one transaction into books
// of 100,000 (its cost is the save), importing a 100,000-row bank statement (with the
// statement reader alone beside it), and the two forecasts beside one register of the busiest
// account.
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "books_gen.hpp"
#include "commands/dispatch.hpp"
#include "harness.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"
#include "statements/csv_statement.hpp"
#include "statements/mapping_proposal.hpp"
#include "statements/reader.hpp"
#include "test_support/files.hpp"
#include "test_support/temp_dir.hpp"

namespace {

constexpr std::int64_t kTransactions = 100'000;
constexpr std::int64_t kStatementRows = 100'000;

std::string quoted(const std::string& text) {
  std::string out;
  ledger::JsonWriter w(out);
  w.string(text);
  return out;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "command_bench: %s\n", what.c_str());
  std::exit(2);
}

void read_whole(const std::filesystem::path& path) {
  auto text = test_support::read_file(path);
  benchmark::DoNotOptimize(text.data());
}

struct Fixture {
  quorvale::BooksState state;
  std::filesystem::path books_path, statement_path;
  ledger::Books accounts_only;  // the generated accounts, no history
  ledger::Account bank;
  std::string add_args, csv_args, register_args;
  std::string statement_args;  // preview_statement's, for the bank account
};

// Floor: the ledger's own save of the same books (the save benchmark).
void add_transaction(benchmark::State& s, Fixture& f) {
  bench::run_beside_floor(
      s, bench::nothing, [&] { (void)ledger::save_books(f.books_path, f.state.repo.books); },
      bench::nothing,
      [&] {
        auto r = quorvale::dispatch(f.state, "add_transaction", f.add_args);
        if (!r) s.SkipWithError(r.error().message.c_str());
      });
}

// Into the generated accounts without their history, so the figure is the import's own:
// reading, parsing, one transaction per row, and the save of the result.
// Floor: reading the statement file into memory.
void load_csv(benchmark::State& s, Fixture& f) {
  std::size_t imported = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); },
      [&] { f.state.repo.books = f.accounts_only; },
      [&] {
        auto r = quorvale::dispatch(f.state, "load_csv", f.csv_args);
        if (!r) s.SkipWithError(r.error().message.c_str());
        imported = f.state.repo.books.transactions.size();
      });
  s.SetLabel(std::to_string(imported) + " imported");
}

// The statement reader alone (no books, no save), to show where the import's time goes.
void read_transations(benchmark::State& s, Fixture& f) {
  std::size_t read = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); }, bench::nothing,
      [&] {
        auto list = quorvale::read_transations(f.statement_path, f.bank,
                                               quorvale::kDefaultImportDateFormat);
        if (!list) {
          s.SkipWithError(list.error().c_str());
          return;
        }
        read = list->size();
      });
  s.SetLabel(std::to_string(read) + " read");
}

// The bank-export reader on the same statement: proposing its mapping (every row votes on the
// date order and decimal mark), then reading it through that mapping into the neutral form.
// Floor: reading the statement file into memory.
void propose_statement_mapping(benchmark::State& s, Fixture& f) {
  const std::string bytes = test_support::read_file(f.statement_path);
  const ledger::Date today = *ledger::Date::from_ymd(2026, 12, 15);
  std::size_t questions = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); }, bench::nothing,
      [&] {
        auto proposal = quorvale::statements::propose_mapping(bytes, today);
        if (!proposal) {
          s.SkipWithError(proposal.error().c_str());
          return;
        }
        questions = proposal->questions.size();
      });
  s.SetLabel(std::to_string(questions) + " questions");
}

void read_csv_statement(benchmark::State& s, Fixture& f) {
  const std::string bytes = test_support::read_file(f.statement_path);
  const ledger::Date today = *ledger::Date::from_ymd(2026, 12, 15);
  const auto proposal = quorvale::statements::propose_mapping(bytes, today);
  if (!proposal) fail(proposal.error());
  std::size_t read = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); }, bench::nothing,
      [&] {
        auto statement = quorvale::statements::read_csv_statement(bytes, proposal->mapping, today);
        if (!statement) {
          s.SkipWithError(statement.error().c_str());
          return;
        }
        read = statement->rows.size();
      });
  s.SetLabel(std::to_string(read) + " read");
}

// A statement's preview against the whole books: reading it and matching every row against
// the account's recorded entries. The page waits for it before it shows the rows.
// Floor: reading the statement file into memory.
void preview_csv(benchmark::State& s, Fixture& f) {
  std::size_t size = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); }, bench::nothing,
      [&] {
        auto r = quorvale::dispatch(f.state, "preview_csv", f.csv_args);
        if (!r) s.SkipWithError(r.error().message.c_str());
        size = r ? r->size() : 0;
      });
  s.SetLabel(std::to_string(size / 1000) + " kB answer");
}

// The statement import of every format, as the page runs it: the preview (reading the file
// through its proposed mapping, the duplicates and the proposed account of every row, the
// answer), then the import of every row into the generated accounts without their history.
// Floor: reading the statement file into memory.
void preview_statement(benchmark::State& s, Fixture& f) {
  std::size_t size = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); },
      [&] { f.state.repo.books = f.accounts_only; },
      [&] {
        auto r = quorvale::dispatch(f.state, "preview_statement", f.statement_args);
        if (!r) s.SkipWithError(r.error().message.c_str());
        size = r ? r->size() : 0;
      });
  s.SetLabel(std::to_string(size / 1000) + " kB answer");
}

void import_statement(benchmark::State& s, Fixture& f) {
  f.state.repo.books = f.accounts_only;
  const auto preview = quorvale::dispatch(f.state, "preview_statement", f.statement_args);
  if (!preview) fail(preview.error().message);
  const std::size_t at = preview->find("\"fingerprint\":\"") + 15;
  const std::string fingerprint = preview->substr(at, 64);
  std::string rows;
  for (std::int64_t i = 0; i < kStatementRows; ++i) {
    rows += (i ? ",{\"row\":" : "{\"row\":") + std::to_string(i) + "}";
  }
  const std::string args = f.statement_args.substr(0, f.statement_args.size() - 1) +
                           ",\"choice\":{\"fingerprint\":\"" + fingerprint + "\",\"rows\":[" +
                           rows + "]}}";
  std::size_t imported = 0;
  bench::run_beside_floor(
      s, bench::nothing, [&] { read_whole(f.statement_path); },
      [&] { f.state.repo.books = f.accounts_only; },
      [&] {
        auto r = quorvale::dispatch(f.state, "import_statement", args);
        if (!r) s.SkipWithError(r.error().message.c_str());
        imported = f.state.repo.books.transactions.size();
      });
  s.SetLabel(std::to_string(imported) + " imported");
}

// Every account's balances, a year of monthly balances and flows, or a window of the register,
// each in one walk over the books. Floor: the whole register of the busiest account.
// `fresh`: as the first window after a change, when the register's kept index is made again.
void forecast(benchmark::State& s, Fixture& f, const char* command, const std::string& args,
              bool fresh = false) {
  bench::run_beside_floor(
      s, bench::nothing,
      [&] {
        auto r = quorvale::dispatch(f.state, "transactions", f.register_args);
        benchmark::DoNotOptimize(r);
      },
      [&] {
        if (fresh) f.state.repo.register_index.reset();
      },
      [&] {
        auto r = quorvale::dispatch(f.state, command, args);
        if (!r) s.SkipWithError(r.error().message.c_str());
      });
}

}  // namespace

int main(int argc, char** argv) {
  bench::Report report;
  const test_support::TempDir dir("quorvale-bench");
  // The per-user folders live in the temporary folder, never in the real home.
  ::setenv("HOME", (dir.path() / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir.path() / "share").c_str(), 1);

  const bench::GeneratedBooks generated = bench::generate_books({.transactions = kTransactions});
  Fixture f;
  f.books_path = dir.path() / "books.json";
  f.statement_path = dir.path() / "statement.csv";
  f.accounts_only = bench::accounts_only(generated.books);
  f.bank = generated.books.accounts.at(generated.bank);
  if (auto r = ledger::save_books(f.books_path, generated.books); !r) fail(r.error());
  if (auto r = bench::write_statement(f.statement_path, kStatementRows, 7); !r) fail(r.error());

  auto repo = quorvale::Repo::load_startup(std::cout);
  if (!repo) fail(repo.error().error);
  f.state.repo = std::move(*repo);
  const std::string open_args = "{\"path\":" + quoted(f.books_path.string()) + "}";
  if (auto r = quorvale::dispatch(f.state, "load_file", open_args); !r) fail(r.error().message);

  f.add_args = "{\"transaction\":" + ledger::to_json(bench::sample_transaction(generated)) + "}";
  f.csv_args = "{\"path\":" + quoted(f.statement_path.string()) +
               ",\"account\":" + ledger::to_json(f.bank) + "}";

  f.statement_args = "{\"path\":" + quoted(f.statement_path.string()) + ",\"account_id\":\"" +
                     generated.bank.to_string() + "\"}";
  f.register_args = "{\"accountId\":\"" + generated.bank.to_string() + "\"}";
  const std::string today = "{\"date\":{\"date\":\"2026-12-15\"}}";
  const std::string year = R"({"range":{"start":"2026-01-01","end":"2026-12-31","step":"Month"}})";
  bench::add_case(
      "add_transaction/100000", [&](benchmark::State& s) { add_transaction(s, f); }, 12);
  bench::add_case(
      "load_csv/100000", [&](benchmark::State& s) { load_csv(s, f); }, 8);
  bench::add_case(
      "read_transations/100000", [&](benchmark::State& s) { read_transations(s, f); }, 8);
  bench::add_case(
      "propose_statement_mapping/100000",
      [&](benchmark::State& s) { propose_statement_mapping(s, f); }, 8);
  bench::add_case(
      "read_csv_statement/100000", [&](benchmark::State& s) { read_csv_statement(s, f); }, 8);
  bench::add_case(
      "preview_csv/100000", [&](benchmark::State& s) { preview_csv(s, f); }, 8);
  bench::add_case(
      "preview_statement/100000", [&](benchmark::State& s) { preview_statement(s, f); }, 8);
  bench::add_case(
      "import_statement/100000", [&](benchmark::State& s) { import_statement(s, f); }, 8);
  bench::add_case(
      "balances/100000", [&](benchmark::State& s) { forecast(s, f, "balances", today); }, 8);
  // One keystroke in the register's search box: the window of rows on screen among the rows
  // the text finds, against the whole register of the busiest account.
  const std::string search = R"({"window":{"account_id":")" + generated.bank.to_string() +
                             R"(","start":0,"count":60,"search":"gro","today":"2026-12-15"}})";
  const std::string opening = R"({"window":{"account_id":")" + generated.bank.to_string() +
                              R"(","start":0,"count":120,"today":"2026-12-15","before_today":40}})";
  const auto rows_window = [&](std::size_t start) {
    return R"({"window":{"account_id":")" + generated.bank.to_string() + R"(","start":)" +
           std::to_string(start) + R"(,"count":120,"today":"2026-12-15"}})";
  };
  const auto counted = quorvale::dispatch(f.state, "register_rows", rows_window(0));
  if (!counted) fail(counted.error().message);
  const std::size_t rows = std::stoul(counted->substr(counted->find(':') + 1));  // "total"
  const std::string at_end = rows_window(rows - 120);
  bench::add_case(
      "register_rows_open/100000",
      [&](benchmark::State& s) { forecast(s, f, "register_rows", opening, true); }, 8);
  // Scrolling on: a window at the end of the register once its index is kept.
  bench::add_case(
      "register_rows_scroll/100000",
      [&](benchmark::State& s) { forecast(s, f, "register_rows", at_end); }, 8);
  bench::add_case(
      "register_rows_search/100000",
      [&](benchmark::State& s) { forecast(s, f, "register_rows", search); }, 8);
  bench::add_case(
      "balance_series/100000", [&](benchmark::State& s) { forecast(s, f, "balance_series", year); },
      8);
  return report.run(argc, argv);
}
