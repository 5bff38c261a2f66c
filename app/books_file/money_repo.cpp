#include "books_file/money_repo.hpp"

#include <simdjson.h>

#include "books_file/os_file.hpp"
#include "books_file/stale_temporaries.hpp"
#include "console/console.hpp"
#include "console/debug_text.hpp"
#include "files/file_io.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/unreadable_copy.hpp"

namespace quorvale {

namespace {

// Why settings.json gives no configuration.
struct NoConfig {
  // A file is there but it is not a configuration: a copy is kept before it is replaced.
  bool unreadable = false;
  // The unreadable file's bytes, or why they could not be read.
  std::expected<std::string, std::string> content;
};

// settings.json as a configuration; the console lines say why not.
std::expected<Config, NoConfig> read_settings(const std::filesystem::path& settings,
                                              std::ostream& console) {
  auto text = read_whole_file(settings);
  if (!text) {
    if (text.error().opening) {
      console_line(console, "Open settings file failed : " + error_kind(text.error().code));
      return std::unexpected(NoConfig{});
    }
    const std::string reason = text.error().not_regular
                                   ? settings.string() + " is not a regular file"
                                   : files::system_error_text(text.error().code);
    return std::unexpected(NoConfig{true, std::unexpected(reason)});
  }
  if (!simdjson::validate_utf8(*text)) return std::unexpected(NoConfig{true, std::move(*text)});
  auto config = config_from_json(*text);
  if (!config) {
    console_line(console, "Parsing settings file json failed : " + config.error());
    return std::unexpected(NoConfig{true, std::move(*text)});
  }
  return std::move(*config);
}

// The first-run configuration replaces an unreadable settings.json; its bytes are kept beside
// it first, so a hand-edited file with one typo is not lost.
void keep_unreadable_settings(const std::filesystem::path& settings,
                              const std::expected<std::string, std::string>& content,
                              std::ostream& console) {
  const auto copy =
      content ? ledger::keep_unreadable_copy(settings, *content) : std::unexpected(content.error());
  if (copy) {
    console_line(console, "Kept a copy of the unreadable settings file at " +
                              debug_quoted(copy->path.string()));
  } else {
    console_line(console, "Could not keep a copy of the unreadable settings file: " + copy.error());
  }
}

std::expected<Config, ledger::BooksError> first_run(std::ostream& console) {
  auto dirs = setup_app_directories(console);
  if (!dirs) return std::unexpected(dirs.error());
  Config config = first_run_config(*dirs);
  if (auto written = write_config(dirs->settings_path(), config); !written) {
    return std::unexpected(
        ledger::BooksError{"Error while trying to write config file: " + written.error()});
  }
  return config;
}

void report_removed_temporaries(const std::filesystem::path& books, std::ostream& console) {
  for (const auto& removed : remove_stale_temporaries(books)) {
    console_line(console, "Removed a temporary file left by an interrupted save: " +
                              debug_quoted(removed.string()));
  }
}

// The last books file as start-up reads it. Only a missing file gives new empty books; any
// other failure is `failure`, and a file that is read but does not parse has its bytes kept as
// a copy beside it first (`copy`), so whatever the user chooses next loses none of them.
struct LastBooksReader {
  std::ostream& console;
  std::string failure;
  std::string copy;
  ledger::LoadKeeps keeps{};

  std::expected<ledger::Books, std::string> operator()(const std::filesystem::path& path) {
    auto books = ledger::load_books_strict(path, keeps);
    if (books) return std::move(*books);
    const ledger::LoadError& error = books.error();
    if (error.kind == ledger::LoadFailure::Missing) {
      console_line(console, error.message);
      return ledger::Books::build_empty("My Books");
    }
    failure = error.message;
    if (error.kind != ledger::LoadFailure::NotBooks) return std::unexpected(failure);
    console_line(console, failure);
    auto bytes = read_whole_file(path);
    auto kept = bytes ? ledger::keep_unreadable_copy(path, *bytes)
                      : std::unexpected(describe_os_error(bytes.error().code));
    if (!kept) {
      failure += "; the unreadable books file could not be kept as " + kept.error();
      return std::unexpected(failure);
    }
    console_line(console, (kept->earlier ? "The unreadable books file is already kept as "
                                         : "The unreadable books file was kept as ") +
                              kept->path.string());
    copy = kept->path.string();
    return std::unexpected(failure);
  }
};

std::string unsaved_change_message(const std::string& path, const std::string& reason,
                                   bool keeps_changes) {
  // A command-line call ends with its command: what was not saved is gone, not kept.
  std::string message = keeps_changes
                            ? "The change is kept but the books file could not be saved: "
                            : "The change is not saved: the books file could not be saved: ";
  if (path.empty()) return message + "no books file is open; create new books or open a books file";
  return message + path + ": " + reason;
}

}  // namespace

std::string changed_outside_message(const std::string& path) {
  return "The books file " + path +
         " was changed outside Quorvale; your change is kept here but not saved. Reload from "
         "disk (your change is lost) or save yours as a copy.";
}

std::string linked_books_message(const std::string& path, std::uint64_t names) {
  return "The books file " + path + " has " + std::to_string(names) +
         " names (hard links): a save would replace only one of them and part the books in two. "
         "Keep one name (remove the other links) and open it again.";
}

std::expected<Repo, ledger::BooksError> Repo::load_startup(std::ostream& console,
                                                           LockPolicy policy) {
  const auto dirs = setup_app_directories(console);
  if (!dirs) return std::unexpected(dirs.error());
  const auto settings = dirs->settings_path();
  console_line(console, "load config from: " + debug_quoted(settings.string()));

  std::expected<Config, ledger::BooksError> outcome;
  if (auto stored = read_settings(settings, console)) {
    outcome = std::move(*stored);
  } else {
    console_line(console, "Config not found so performing initial setup...");
    if (stored.error().unreadable)
      keep_unreadable_settings(settings, stored.error().content, console);
    outcome = first_run(console);
  }
  console_line(console, "config: " + (outcome ? "Ok(" + debug_text(*outcome) + ")"
                                              : "Err(BooksError { error: " +
                                                    debug_quoted(outcome.error().error) + " })"));
  if (!outcome) return std::unexpected(outcome.error());

  Repo repo;
  repo.console = &console;
  repo.config = std::move(*outcome);
  repo.lock_wait = policy.wait;
  if (repo.config.undo_memory_mb) repo.history.set_byte_limit(*repo.config.undo_memory_mb << 20);
  const std::filesystem::path path = repo.config.last_file.path;
  if (policy.before_reading && !path.empty()) policy.before_reading(path);
  // A books file that is there but cannot be read is still the user's: the application starts
  // as if no books file were known, so no save can replace it, and says why. settings.json is
  // not rewritten here, so the next start tries the file again.
  LastBooksReader reader{
      console, {}, {}, {.transactions = policy.keep_transactions || policy.lock_at_start}};
  const auto start_without_books = [&] {
    repo.start_notice = "Could not load the books file " + debug_quoted(path.string()) + ": " +
                        reader.failure + ". Starting without books; the file is left as it is.";
    if (!reader.copy.empty()) {
      repo.start_notice += " A copy of it is kept at " + debug_quoted(reader.copy) +
                           ". Open the kept copy, or start new books here.";
      repo.unreadable = UnreadableBooks{path.string(), reader.copy};
    }
    console_line(console, repo.start_notice);
    repo.config.last_file = FileDetails{};
    repo.books = ledger::Books::build_empty("My Books");
  };
  if (!policy.lock_at_start || path.empty()) {
    auto books = reader(path);
    if (!books) {
      start_without_books();
      return repo;
    }
    repo.books = std::move(*books);
    return repo;
  }

  auto opened = repo.open_books(path, Opening::Existing, std::ref(reader));
  if (opened) return repo;
  if (!reader.failure.empty()) {
    start_without_books();
    return repo;
  }
  // Another Quorvale has these books, or they cannot be locked or have a second name: start as
  // if none were known (settings.json keeps them for the next start).
  console_line(console, opened.error());
  repo.start_notice = opened.error();
  repo.config.last_file = FileDetails{};
  repo.books = ledger::Books::build_empty("My Books");
  return repo;
}

std::expected<void, std::string> Repo::open_books(const std::filesystem::path& path,
                                                  Opening opening, const BooksReader& read,
                                                  const Preparation& prepare) {
  const bool reopening = lock.guards(path, *file_system);
  BooksLock fresh;
  if (!reopening) {
    auto acquired = BooksLock::acquire(path, lock_wait, *file_system);
    if (!acquired) {
      // Books in a folder that is not there cannot be read either, and their reading says why
      // more plainly than the lock does.
      const auto folder = file_system->info(BooksLock::lock_path(path).parent_path());
      if (!folder || !folder->folder) {
        if (auto unread = read(path); !unread) return std::unexpected(unread.error());
      }
      return std::unexpected(acquired.error());
    }
    fresh = std::move(*acquired);
    // Without the lock another process may be saving, and a temporary may be its own.
    if (fresh.held()) report_removed_temporaries(path, *console);
  } else {
    report_removed_temporaries(path, *console);
  }

  // The lock sits beside one name; another name of the same file would take another lock.
  const auto before = stat_file(path, *file_system);
  if (const auto names = linked_names(path); names > 1) {
    return std::unexpected(linked_books_message(path.string(), names));
  }
  auto read_books = read(path);
  if (!read_books) return std::unexpected(read_books.error());
  auto stamp = stamp_file(path, nullptr, *file_system);
  // What was read is tied to the stamp only if the file did not change meanwhile (a file made
  // by `read` itself had no earlier state).
  if (stamp && opening == Opening::Existing && !(before && same_state(*before, *stamp))) {
    stamp->digest.reset();
  }
  if (prepare) prepare(*read_books);

  // From here on only moves: the books, what is known of their file and their lock change
  // together or not at all.
  books = std::move(*read_books);
  // Undoing must never cross into the books open before, nor the same books as they were before
  // they were read again.
  history.forget(reopening ? UndoHistory::Forgotten::Reloaded
                           : UndoHistory::Forgotten::OtherBooksOpened);
  on_disk = std::move(stamp);
  if (!reopening) lock = std::move(fresh);  // the books open before are let go only now
  start_notice.clear();  // whatever kept the last books from opening at start is past
  unreadable.reset();
  unsaved_change = false;  // the books held in memory are let go of
  return {};
}

std::uint64_t Repo::linked_names(const std::filesystem::path& path) const {
  const auto info = file_system->info(path);
  // Only a regular file is ever replaced; a folder's links are its entries.
  return info && info->regular ? static_cast<std::uint64_t>(info->links) : 0;
}

std::expected<void, std::string> Repo::save_books() {
  const std::string& path = config.last_file.path;
  if (path.empty()) {
    return std::unexpected(unsaved_change_message(path, {}, !one_command));
  }
  // Everything that may allocate comes before the file is replaced: once it is, nothing may
  // fail and leave the books in memory behind what is on disk.
  const std::filesystem::path file = path;
  if (!unchanged_since(file, on_disk, *file_system)) {
    return std::unexpected(changed_outside_message(path));
  }
  if (const auto names = linked_names(file); names > 1) {
    return std::unexpected(linked_books_message(path, names));
  }
  DigestBuilder digest;
  // A save takes long enough with large books for another program to write the file
  // meanwhile: the last look comes after the new file is on disk, just before it replaces it.
  bool changed_meanwhile = false;
  const ledger::SaveBooks how{.file_system = file_system,
                              .watch = [&](std::string_view bytes) { digest.add(bytes); },
                              .before_replacing = [&]() -> std::expected<void, std::string> {
                                if (unchanged_since(file, on_disk, *file_system)) return {};
                                changed_meanwhile = true;
                                return std::unexpected(changed_outside_message(path));
                              }};
  auto saved = ledger::save_books(file, books, how);
  if (!saved && changed_meanwhile) return std::unexpected(saved.error());
  if (!saved) return std::unexpected(unsaved_change_message(path, saved.error(), !one_command));
  const std::uint64_t size = digest.size();
  on_disk = stamp_written(file, digest.finish(), size, *file_system);
  unsaved_change = false;
  return {};
}

}  // namespace quorvale
