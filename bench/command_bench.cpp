// Commands as the page runs them, through the dispatcher: recording one transaction into books
// of 100,000 (its cost is the save), and importing a 100,000-row bank statement.
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "books_gen.hpp"
#include "dispatch.hpp"
#include "harness.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  const bench::TempDir dir;
  // The per-user folders live in the temporary folder, never in the real home.
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    ::setenv(name, (dir.path() / (name[0] == 'H' ? "home" : name)).c_str(), 1);

  const bench::GeneratedBooks generated = bench::generate_books({.transactions = kTransactions});
  const auto books_path = dir.path() / "books.json";
  const auto statement_path = dir.path() / "statement.csv";
  if (auto r = ledger::save_books(books_path, generated.books); !r) fail(r.error());
  if (auto r = bench::write_statement(statement_path, kStatementRows, 7); !r) fail(r.error());

  auto repo = quorvale::Repo::load_startup();
  if (!repo) fail(repo.error().error);
  quorvale::BooksState state;
  state.repo = std::move(*repo);
  const std::string open_args = "{\"path\":" + quoted(books_path.string()) + "}";
  if (auto r = quorvale::dispatch(state, "load_file", open_args); !r) fail(r.error());

  const std::string add_args =
      "{\"transaction\":" + ledger::to_json(bench::sample_transaction(generated)) + "}";
  benchmark::RegisterBenchmark("add_transaction/100000", [&](benchmark::State& s) {
    // Floor: the ledger's own save of the same books (the save benchmark).
    bench::run_beside_floor(
        s, bench::nothing, [&] { (void)ledger::save_books(books_path, state.repo.books); },
        bench::nothing, [&] {
          auto r = quorvale::dispatch(state, "add_transaction", add_args);
          if (!r) s.SkipWithError(r.error().c_str());
        });
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

  // Imported into the same accounts without the history, so the figure is the import's own:
  // read, parse, one transaction per row, and the save of the result.
  const ledger::Books accounts_only = bench::accounts_only(generated.books);
  const std::string csv_args = "{\"path\":" + quoted(statement_path.string()) +
                               ",\"account\":" + ledger::to_json(generated.books.accounts.at(generated.bank)) +
                               "}";
  benchmark::RegisterBenchmark("load_csv/100000", [&](benchmark::State& s) {
    std::size_t imported = 0;
    bench::run_beside_floor(
        s, bench::nothing,
        [&] {
          auto text = bench::read_file(statement_path);
          benchmark::DoNotOptimize(text.data());
        },
        [&] { state.repo.books = accounts_only; },
        [&] {
          auto r = quorvale::dispatch(state, "load_csv", csv_args);
          if (!r) s.SkipWithError(r.error().c_str());
          imported = state.repo.books.transactions.size();
        });
    s.SetLabel(std::to_string(imported) + " imported");
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

  return bench::run_benchmarks(argc, argv);
}
