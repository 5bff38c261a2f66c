// The running application's one in-memory state: the open books, the configuration, and the
// open books file as this process holds it (its lock, and what it was when last read or written).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "books_file/books_lock.hpp"
#include "books_file/file_stamp.hpp"
#include "books_file/undo_history.hpp"
#include "files/file_system.hpp"
#include "ledger/books.hpp"
#include "ledger/error.hpp"
#include "ledger/register_window.hpp"
#include "startup/config.hpp"

namespace quorvale {

// How a process shares books files with other Quorvale processes.
struct LockPolicy {
  // A command-line read takes no lock: it never writes, and the atomic saves of whoever does
  // always leave a whole file to read.
  bool lock_at_start = true;
  // How long to wait for another process to let go of a books file before refusing it.
  std::chrono::milliseconds wait{2000};
  // Called with the books file's path once the configuration names it, before the file is
  // locked or read: the command line chooses there how its memory suits the books' size.
  std::function<void(const std::filesystem::path& books)> before_reading;
  // False for a read that looks at nothing but the accounts, schedules and settings: the
  // transactions are checked as they are read but not kept. A start that locks, to change the
  // books, always keeps them.
  bool keep_transactions = true;
};

// "The books file <path> was changed outside Quorvale; your change is kept here but not saved.
// Reload from disk (your change is lost) or save yours as a copy."
std::string changed_outside_message(const std::string& path);

// A last books file that is there but does not parse: the application started without books
// and keeps its bytes at `copy` too, until the user opens the copy or starts new books in its
// place.
struct UnreadableBooks {
  std::string path;  // the books file, left as it is
  std::string copy;  // "<path>.unreadable-YYYYMMDD-HHMMSS", the same bytes

  friend bool operator==(const UnreadableBooks&, const UnreadableBooks&) = default;
};

// "The books file <path> has <n> names (hard links): ..." A save replaces one name only, so
// two names of one books file would part into two books.
std::string linked_books_message(const std::string& path, std::uint64_t names);

struct Repo {
  ledger::Books books;
  Config config;                     // config.last_file.path is where the open books are saved
  BooksLock lock;                    // held while config.last_file.path is open here
  std::optional<FileStamp> on_disk;  // that file as last read or written here; none: no file
  std::chrono::milliseconds lock_wait{2000};
  // Why the last books were not opened at start (another Quorvale has them, or they cannot be
  // read), or empty; cleared once books are opened or created.
  std::string start_notice;
  // Set with start_notice when the last books did not parse; cleared with it.
  std::optional<UnreadableBooks> unreadable;
  // This session's changes of the open books, for undo and redo; emptied when books are opened.
  UndoHistory history;
  // The last register asked for a window of, indexed; valid only for the books as they are:
  // the dispatcher drops it when a command that may change them runs.
  std::optional<ledger::RegisterIndex> register_index;
  // A change is held in memory that the last save could not write (the file changed outside, a
  // full disk): closing now would lose it. Cleared by the next save that succeeds and when books
  // are opened, created or read again.
  bool unsaved_change = false;
  // The process answers one command and ends (a command-line call): nothing is kept for a next
  // one. A change that could not be saved ends with the process (the window and browser mode keep
  // it in memory for a later save, as their message says), a change keeps no copy of the books
  // to put back, and a register may take its rows out of the books instead of copying them.
  bool one_command = false;
  // Where this state's console lines go: the stream start-up was given. It is set before any
  // command runs and never changes afterwards, so commands read it without the lock.
  std::ostream* console = &std::cout;
  // Every file this state reads, writes or locks goes through here; tests put in one that fails.
  files::FileSystem* file_system = &files::posix_file_system();

  // Prepares the directories, reads settings.json (or writes a first-run one) and loads the
  // last books file under its lock. Last books that another Quorvale holds, whose lock cannot
  // be taken, or that have a second name are not opened: the state starts as if no books file
  // were known, with the reason in start_notice and on the console. Likewise a last books file
  // that exists but cannot be loaded: the state then has empty books and no books file (nothing
  // is saved until books are opened or created), and a console line says why. One that is read
  // but does not parse is also kept as a copy beside itself (`unreadable`), which the notice
  // names. Console lines go to `console`, now and in every later command.
  static std::expected<Repo, ledger::BooksError> load_startup(std::ostream& console,
                                                              LockPolicy policy = {});

  enum class Opening { Existing, Created };
  using BooksReader =
      std::function<std::expected<ledger::Books, std::string>(const std::filesystem::path&)>;
  // Makes the books that `read` gives for `path` the open ones. The lock of `path` is taken
  // first (the lock already held when it is the same file; a lock that cannot be taken, or a
  // file with more than one name, refuses the books) and stale temporaries of the file are
  // removed under it; only then is the lock of the books open before let go. When the lock
  // is refused or `read` fails, the open books stay open, locked and the save target. The
  // configuration is the caller's to update.
  // `prepare` sees the books read before anything changes; what it prepares (the caller's new
  // configuration, say) may fail by throwing, and the open books then stay as they were.
  using Preparation = std::function<void(const ledger::Books&)>;
  std::expected<void, std::string> open_books(const std::filesystem::path& path, Opening opening,
                                              const BooksReader& read,
                                              const Preparation& prepare = {});

  // Saves the whole books to the open file, unless the file changed outside since it was read
  // or last written here (changed_outside_message; the change stays in memory), checked before
  // writing and again once the new file is on disk, just before it replaces the old one. A
  // file with more than one name is not replaced (linked_books_message). Other failures:
  // "The change is kept but the books file could not be saved: ..." with the reason.
  std::expected<void, std::string> save_books();

 private:
  // How many names the file at `path` has; 0 when there is none.
  std::uint64_t linked_names(const std::filesystem::path& path) const;
};

}  // namespace quorvale
