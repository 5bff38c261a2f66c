#include "handlers/unreadable_books.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "books_file/os_file.hpp"
#include "console/console.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"
#include "ledger/unreadable_copy.hpp"

extern char** environ;

namespace quorvale::handlers::unreadable_books {

namespace {

constexpr const char* kNothingUnreadable =
    "The books opened at start were read; there is no unreadable books file to act on";

}  // namespace

CommandResult unreadable_books(Repo& repo) {
  if (!repo.unreadable) return std::string("null");
  std::string answer;
  ledger::JsonWriter w(answer);
  ledger::write_object(w, ledger::Member{"path", repo.unreadable->path},
                       ledger::Member{"copy", repo.unreadable->copy});
  return answer;
}

CommandResult open_kept_copy(Repo& repo) {
  if (!repo.unreadable) return std::unexpected(std::string(kNothingUnreadable));
  const std::string& copy = repo.unreadable->copy;
  // The path is the one this process named, passed as one argument: no shell reads it.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(copy.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  if (spawned != 0) {
    return std::unexpected("Could not open the kept copy " + debug_quoted(copy) + ": " +
                           describe_os_error(spawned));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::unexpected("Could not open the kept copy " + debug_quoted(copy) +
                           ": no application on this computer opens it");
  }
  return empty_success();
}

CommandResult start_new_books_here(Repo& repo) {
  if (!repo.unreadable) return std::unexpected(std::string(kNothingUnreadable));
  const UnreadableBooks unreadable = *repo.unreadable;
  const std::filesystem::path path = unreadable.path;
  // The file may have changed since start: whatever it holds now is kept too (an earlier copy
  // with the same bytes counts), and without a copy nothing replaces it.
  if (auto bytes = read_whole_file(path)) {
    if (auto kept = ledger::keep_unreadable_copy(path, *bytes); !kept) {
      return std::unexpected("The books file was not replaced: it could not be kept as " +
                             kept.error());
    }
  } else if (!bytes.error().opening || bytes.error().code != ENOENT) {
    return std::unexpected(
        "The books file was not replaced: it could not be read to keep a copy: " +
        describe_os_error(bytes.error().code));
  }
  const auto replace =
      [&](const std::filesystem::path& at) -> std::expected<ledger::Books, std::string> {
    auto books = ledger::Books::build_empty("My Books");
    if (auto saved = ledger::save_books(at, books); !saved) return std::unexpected(saved.error());
    return books;
  };
  Config changed;
  CommandResult answer;
  const auto prepare = [&](const ledger::Books& made) {
    changed = repo.config;
    changed.set_last_from_path(unreadable.path, made.name);
    answer = ledger::to_json(ledger::accounts(made));
    if (auto written = write_config(changed.settings_path(), changed); !written) {
      answer = std::unexpected("Error while saving config file: " + written.error());
    }
  };
  if (auto opened = repo.open_books(path, Repo::Opening::Created, replace, prepare); !opened) {
    return std::unexpected(opened.error());
  }
  repo.config = std::move(changed);
  return answer;
}

}  // namespace quorvale::handlers::unreadable_books
