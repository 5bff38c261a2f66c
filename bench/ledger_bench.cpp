// The ledger library on generated books: loading and saving the books file, the busiest
// account's register, and generating twenty years of monthly schedules.
#include <fcntl.h>
#include <simdjson.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "books_gen.hpp"
#include "files/file_io.hpp"
#include "harness.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/books.hpp"
#include "test_support/temp_dir.hpp"

namespace {

struct Dataset {
  bench::GeneratedBooks generated;
  std::filesystem::path file;  // the books as saved by the ledger
  std::size_t file_size = 0;
};

std::unique_ptr<Dataset> make_dataset(const test_support::TempDir& dir, std::int64_t transactions) {
  auto d = std::make_unique<Dataset>();
  d->generated = bench::generate_books({.transactions = transactions});
  d->file = dir.path() / ("books-" + std::to_string(transactions) + ".json");
  if (auto saved = ledger::save_books(d->file, d->generated.books); !saved) {
    std::fprintf(stderr, "saving %s: %s\n", d->file.c_str(), saved.error().c_str());
    std::exit(2);
  }
  d->file_size = std::filesystem::file_size(d->file);
  return d;
}

// The least a save can do: the same number of bytes written to a file and flushed to disk.
void write_and_flush(const std::filesystem::path& path, const std::string& bytes) {
  const files::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.valid() && files::write_all(fd.get(), bytes)) (void)files::sync_file(fd.get());
}

bool touches(const ledger::Transaction& t, const ledger::Uuid& account) {
  return std::any_of(t.entries.begin(), t.entries.end(),
                     [&](const ledger::Entry& e) { return e.account_id == account; });
}

// Floor: reading the file and letting simdjson parse the same bytes.
void load(benchmark::State& state, const Dataset& d) {
  simdjson::dom::parser parser;
  bench::run_beside_floor(
      state, bench::nothing,
      [&] {
        auto bytes = simdjson::padded_string::load(d.file.string());
        auto doc = parser.parse(bytes.value());
        benchmark::DoNotOptimize(doc.error());
      },
      bench::nothing,
      [&] {
        auto books = ledger::load_books_strict(d.file);
        if (!books) state.SkipWithError(books.error().message.c_str());
        benchmark::DoNotOptimize(books);
      });
  state.SetLabel(std::to_string(d.file_size / 1'000) + " kB file");
}

// Floor: the same number of bytes written to a file and flushed.
void save(benchmark::State& state, const Dataset& d, const std::filesystem::path& dir) {
  const std::string filler(d.file_size, 'x');
  const auto floor_path = dir / "floor.json";
  const auto save_path = dir / "saved.json";
  bench::run_beside_floor(
      state, bench::nothing, [&] { write_and_flush(floor_path, filler); }, bench::nothing,
      [&] {
        auto saved = ledger::save_books(save_path, d.generated.books);
        if (!saved) state.SkipWithError(saved.error().c_str());
      });
}

// Floor: copying out every transaction that touches the account, without balances or sorting.
void account_transactions(benchmark::State& state, const Dataset& d) {
  const ledger::Books& books = d.generated.books;
  const ledger::Uuid bank = d.generated.bank;
  std::size_t count = 0;
  bench::run_beside_floor(
      state, bench::nothing,
      [&] {
        std::vector<ledger::Transaction> out;
        for (const auto& t : books.transactions)
          if (touches(t, bank)) out.push_back(t);
        benchmark::DoNotOptimize(out.data());
      },
      bench::nothing,
      [&] {
        auto list = ledger::account_transactions(books, bank);
        if (!list) {
          state.SkipWithError(list.error().error.c_str());
          return;
        }
        count = list->size();
        benchmark::DoNotOptimize(list);
      });
  state.SetLabel(std::to_string(count) + " transactions");
}

// Twenty monthly schedules over twenty years into the books. Floor: appending the same number
// of ready-made transactions and re-sorting the list, which generation must do anyway.
void generate(benchmark::State& state, const Dataset& d) {
  const ledger::Date end = d.generated.schedule_end;
  std::vector<ledger::Transaction> ready;
  {
    ledger::Books once = d.generated.books;
    ledger::generate(once, end);
    for (const auto& t : once.transactions)
      if (t.schedule_id) ready.push_back(t);
  }
  ledger::Books floor_books, case_books;
  std::size_t added = 0;
  bench::run_beside_floor(
      state, [&] { floor_books = d.generated.books; },
      [&] {
        auto& list = floor_books.transactions;
        list.insert(list.end(), ready.begin(), ready.end());
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
          return a.entries.front().date < b.entries.front().date;
        });
      },
      [&] { case_books = d.generated.books; },
      [&] {
        ledger::generate(case_books, end);
        added = case_books.transactions.size() - d.generated.books.transactions.size();
      });
  state.SetLabel(std::to_string(added) + " generated");
}

}  // namespace

int main(int argc, char** argv) {
  bench::Report report;
  const test_support::TempDir dir("quorvale-bench");
  const auto small = make_dataset(dir, 10'000);
  const auto large = make_dataset(dir, 100'000);
  const Dataset& s = *small;
  const Dataset& l = *large;
  const auto& folder = dir.path();

  bench::add_case(
      "load/10000", [&](benchmark::State& st) { load(st, s); }, 60);
  bench::add_case(
      "load/100000", [&](benchmark::State& st) { load(st, l); }, 12);
  bench::add_case(
      "save/10000", [&](benchmark::State& st) { save(st, s, folder); }, 60);
  bench::add_case(
      "save/100000", [&](benchmark::State& st) { save(st, l, folder); }, 12);
  bench::add_case(
      "account_transactions/100000", [&](benchmark::State& st) { account_transactions(st, l); },
      20);
  bench::add_case(
      "generate/100000", [&](benchmark::State& st) { generate(st, l); }, 10);
  return report.run(argc, argv);
}
