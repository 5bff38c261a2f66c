#include "handlers/repo.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "handlers/starter_accounts.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"
#include "startup/about.hpp"

namespace quorvale::handlers::repo {

namespace {

constexpr std::string_view kNoBooksFile =
    "No books file is open; create new books or open a books file";
constexpr std::string_view kFileExists = "A file using this name already exists";

std::string config_save_error(const std::string& reason) {
  return "Error while saving config file: " + reason;
}

std::expected<ledger::Books, std::string> read_strictly(const std::filesystem::path& path) {
  auto books = ledger::load_books_strict(path);
  if (!books) return std::unexpected(std::move(books.error().message));
  return std::move(*books);
}

// Opening failed: another Quorvale holding the file is the failure the page tells apart.
CommandError opening_error(const std::filesystem::path& path, std::string message) {
  const bool locked = message == held_elsewhere_message(path);
  return CommandError{locked ? ErrorKind::Locked : ErrorKind::Failed, std::move(message)};
}

// YYYYMMDD-HHMMSS in local time.
std::string timestamp_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "00000000-000000";
  if (::localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

CommandResult settings(Repo& repo) { return ledger::to_json(repo.books.settings); }

CommandResult update_settings(Repo& repo, ledger::Settings settings) {
  repo.books.settings = settings;
  return empty_success();
}

CommandResult config(Repo& repo) { return to_json(repo.config); }

// Each command below first does everything that can fail part-way (an exception included),
// then replaces what is in memory in one step. A configuration file that cannot be written is
// answered as an error, but the change is kept in memory, as a books file that cannot be saved.

// Changes only the configuration file; the books file is not written.
CommandResult update_config(Repo& repo, ConfigSettings config_settings) {
  Config changed = repo.config;
  changed.display_date_format = config_settings.display_date_format;
  changed.import_date_format = std::move(config_settings.import_date_format);
  CommandResult answer = empty_success();
  if (auto written = write_config(changed.settings_path(), changed); !written) {
    answer = std::unexpected(config_save_error(written.error()));
  }
  repo.config = std::move(changed);
  return answer;
}

// No fallback books here: a file that cannot be opened or is not a books document is
// reported, and the open books stay the save target.
CommandResult load_file(Repo& repo, std::string path) {
  // The open books and the path they are saved to change together, never one without the
  // other: all that may fail is done before either changes.
  Config changed;
  CommandResult answer;
  const auto prepare = [&](const ledger::Books& read) {
    changed = repo.config;
    changed.set_last_from_path(path, read.name);
    answer = ledger::to_json(ledger::accounts(read));
    if (auto written = write_config(changed.settings_path(), changed); !written) {
      answer = std::unexpected(written.error());
    }
  };
  if (auto opened = repo.open_books(path, Repo::Opening::Existing, read_strictly, prepare);
      !opened) {
    return std::unexpected(opening_error(path, std::move(opened.error())));
  }
  repo.config = std::move(changed);
  return answer;
}

CommandResult new_file(Repo& repo, std::string name,
                       std::optional<std::vector<NewAccount>> accounts) {
  const auto path = repo.config.file_path(books_file_name(name));
  auto create = [&](const std::filesystem::path& at) -> std::expected<ledger::Books, std::string> {
    auto books = ledger::Books::build_empty(name);
    if (accounts) starter_accounts::add_new_accounts(books, std::move(*accounts));
    if (auto created = ledger::new_books(at, books, *repo.file_system); !created) {
      return std::unexpected(created.error().error);
    }
    return books;
  };
  Config changed;
  CommandResult answer;
  const auto prepare = [&](const ledger::Books& made) {
    changed = repo.config;
    changed.set_last(FileDetails{name, path.string()});
    answer = ledger::to_json(ledger::accounts(made));
    if (auto written = write_config(changed.settings_path(), changed); !written) {
      answer = std::unexpected(config_save_error(written.error()));
    }
  };
  if (auto opened = repo.open_books(path, Repo::Opening::Created, create, prepare); !opened) {
    return std::unexpected(opening_error(path, std::move(opened.error())));
  }
  repo.config = std::move(changed);
  return answer;
}

CommandResult reload_file(Repo& repo) {
  const std::string& path = repo.config.last_file.path;
  if (path.empty()) return std::unexpected(std::string(kNoBooksFile));
  if (auto opened = repo.open_books(path, Repo::Opening::Existing, read_strictly); !opened) {
    return std::unexpected(opening_error(path, std::move(opened.error())));
  }
  return ledger::to_json(ledger::accounts(repo.books));
}

CommandResult save_copy(Repo& repo) {
  const std::filesystem::path open = repo.config.last_file.path;
  if (open.empty()) return std::unexpected(std::string(kNoBooksFile));
  const std::string base = (open.parent_path() / open.stem()).string() + "-copy-" + timestamp_now();
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string path = base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json";
    auto created = ledger::new_books(path, repo.books, *repo.file_system);
    if (created) {
      std::string answer;
      ledger::JsonWriter(answer).string(path);
      return answer;
    }
    if (created.error().error != kFileExists) return std::unexpected(created.error().error);
  }
  return std::unexpected(std::string(kFileExists));
}

CommandResult about() { return to_json(About::make()); }

CommandResult start_notice(Repo& repo) {
  if (repo.start_notice.empty()) return std::string("null");
  std::string answer;
  ledger::JsonWriter(answer).string(repo.start_notice);
  return answer;
}

CommandResult books_files(Repo& repo) {
  namespace fs = std::filesystem;
  std::vector<FileDetails> found;
  std::error_code error;
  for (fs::directory_iterator item(repo.config.data_dir, error), end; !error && item != end;
       item.increment(error)) {
    const fs::path& path = item->path();
    const std::string file = path.filename().string();
    std::error_code kind_error;
    if (file.starts_with('.') || path.extension() != ".json" ||
        !item->is_regular_file(kind_error)) {
      continue;
    }
    const auto known =
        std::ranges::find(repo.config.recent_files, path.string(), &FileDetails::path);
    found.push_back(
        FileDetails{known != repo.config.recent_files.end() ? known->name : path.stem().string(),
                    path.string()});
  }
  std::ranges::sort(found, {}, &FileDetails::path);
  std::string answer;
  ledger::JsonWriter w(answer);
  w.begin_array();
  for (const FileDetails& details : found) {
    ledger::write_object(w, ledger::Member{"name", details.name},
                         ledger::Member{"path", details.path});
  }
  w.end_array();
  return answer;
}

std::string books_file_name(std::string_view name) {
  std::string file;
  file.reserve(name.size() + 5);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 'A' && byte <= 'Z') {
      file += static_cast<char>(byte + ('a' - 'A'));
    } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' ||
               byte == '-') {
      file += static_cast<char>(byte);
    } else {
      file += '_';
      // One underscore for a whole multi-byte character: pass over its continuation bytes.
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  file += ".json";
  return file;
}

}  // namespace quorvale::handlers::repo
