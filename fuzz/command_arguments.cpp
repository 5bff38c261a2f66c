// Command arguments through the real dispatcher, against books in a temporary HOME. The first
// byte picks the command, the rest is its argument text. Every run starts from the same books.
// Paths in the arguments must be plain names (no "/", "\" or ".."), so nothing outside the
// temporary folder is read or written.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"

namespace {

std::filesystem::path home;
std::unique_ptr<quorvale::BooksState> state;
// The books and configuration each input starts from.
struct Pristine {
  ledger::Books books;
  quorvale::Config config;
};
std::unique_ptr<Pristine> pristine;

void remove_home() {
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

[[noreturn]] void setup_failed(const std::string& what) {
  std::fprintf(stderr, "command_arguments: %s\n", what.c_str());
  std::exit(1);
}

void must(std::string_view command, std::string_view args) {
  if (auto result = quorvale::dispatch(*state, command, args); !result) {
    setup_failed(std::string(command) + ": " + result.error().message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) setup_failed("no temporary folder");
  home = pattern;
  std::atexit(remove_home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  std::filesystem::current_path(home);
  // The commands' console lines would drown libFuzzer's own: they go to a stream with no
  // buffer, which drops them.
  static std::ostream discarded(nullptr);
  auto repo = quorvale::Repo::load_startup(discarded);
  if (!repo) setup_failed(repo.error().error);
  state = std::make_unique<quorvale::BooksState>();
  state->repo = std::move(*repo);
  must("new_file", R"({"name":"Fuzz"})");
  must("update_account", R"({"account":{"id":"00000000-0000-0000-0000-000000000001","name":"Bank",)"
                         R"("account_type":"Asset","balance":"0","starting_balance":"100.00"}})");
  must("update_account", R"({"account":{"id":"00000000-0000-0000-0000-000000000002","name":"Rent",)"
                         R"("account_type":"Expense","balance":"0","starting_balance":"0"}})");
  std::ofstream(home / "statement.csv") << "Date,Description,Amount\n05/01/2024,Coffee,-4.50\n";
  pristine = std::make_unique<Pristine>(Pristine{state->repo.books, state->repo.config});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto table = quorvale::commands();
  const std::string_view command = table[data[0] % table.size()].name;
  const std::string_view args(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A copy of the books is written beside them on every call: a long run would fill the disk.
  if (command == "save_copy") return 0;
  if (command == "load_file" || command == "load_csv" || command == "new_file") {
    if (args.find_first_of("/\\") != std::string_view::npos || args.find("..") != args.npos) {
      return 0;
    }
  }
  // The books and configuration start afresh; the repo's lock and file stamp stay its own.
  state->repo.books = pristine->books;
  state->repo.config = pristine->config;
  (void)quorvale::dispatch(*state, command, args);
  return 0;
}
