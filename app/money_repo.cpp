#include "money_repo.hpp"

#include <ctime>
#include <system_error>

#include <simdjson.h>

#include "console.hpp"
#include "debug_text.hpp"
#include "ledger/book_repo.hpp"
#include "os_file.hpp"

namespace quorvale {

namespace {

enum class NoConfig {
  Absent,      // nothing there to keep
  Unreadable,  // a file is there but it is not a configuration: keep a copy before replacing
};

// settings.json as a configuration; the console lines say why not.
std::expected<Config, NoConfig> read_settings(const std::filesystem::path& settings) {
  auto text = read_whole_file(settings);
  if (!text) {
    if (text.error().opening) {
      console_line("Open settings file failed : " + error_kind(text.error().code));
      return std::unexpected(NoConfig::Absent);
    }
    return std::unexpected(NoConfig::Unreadable);
  }
  if (!simdjson::validate_utf8(*text)) return std::unexpected(NoConfig::Unreadable);
  auto config = config_from_json(*text);
  if (!config) {
    console_line("Parsing settings file json failed : " + config.error());
    return std::unexpected(NoConfig::Unreadable);
  }
  return std::move(*config);
}

std::string timestamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return std::string(text, length);
}

// The first-run configuration replaces an unreadable settings.json; its bytes are kept beside
// it first, so a hand-edited file with one typo is not lost.
void keep_unreadable_copy(const std::filesystem::path& settings) {
  const std::string base = settings.string() + ".unreadable-" + timestamp_now();
  std::error_code error;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::filesystem::path target =
        attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (std::filesystem::copy_file(settings, target, std::filesystem::copy_options::none, error)) {
      console_line("Kept a copy of the unreadable settings file at " + debug_quoted(target.string()));
      return;
    }
    if (error != std::errc::file_exists) break;
  }
  console_line("Could not keep a copy of the unreadable settings file: " + error.message());
}

std::expected<Config, ledger::BooksError> first_run() {
  auto dirs = setup_app_directories();
  if (!dirs) return std::unexpected(dirs.error());
  Config config = first_run_config(*dirs);
  if (auto written = write_config(dirs->settings_path(), config); !written) {
    return std::unexpected(
        ledger::BooksError{"Error while trying to write config file: " + written.error()});
  }
  return config;
}

}  // namespace

std::expected<Repo, ledger::BooksError> Repo::load_startup() {
  const auto dirs = setup_app_directories();
  if (!dirs) return std::unexpected(dirs.error());
  const auto settings = dirs->settings_path();
  console_line("load config from: " + debug_quoted(settings.string()));

  std::expected<Config, ledger::BooksError> outcome;
  if (auto stored = read_settings(settings)) {
    outcome = std::move(*stored);
  } else {
    console_line("Config not found so performing initial setup...");
    if (stored.error() == NoConfig::Unreadable) keep_unreadable_copy(settings);
    outcome = first_run();
  }
  console_line("config: " + (outcome ? "Ok(" + debug_text(*outcome) + ")"
                                     : "Err(BooksError { error: " + debug_quoted(outcome.error().error) +
                                           " })"));
  if (!outcome) return std::unexpected(outcome.error());

  auto books = ledger::load_books(outcome->last_file.path);
  if (!books) {
    // A books file that is there but cannot be read is still the user's: the application
    // starts as if no books file were known, so no save can replace it, and says why.
    // settings.json is not rewritten here, so the next start tries the file again.
    console_line("Could not load the books file " + debug_quoted(outcome->last_file.path) + ": " +
                 books.error() + ". Starting without books; the file is left as it is.");
    outcome->last_file = FileDetails{};
    return Repo{ledger::Books::build_empty("My Books"), std::move(*outcome)};
  }
  return Repo{std::move(*books), std::move(*outcome)};
}

}  // namespace quorvale
