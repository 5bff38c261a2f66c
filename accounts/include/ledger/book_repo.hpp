// The books file: one compact JSON document per set of books. Paths always come from the caller.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "files/atomic_file.hpp"
#include "files/file_system.hpp"
#include "ledger/books.hpp"
#include "ledger/error.hpp"

namespace ledger {

// Start-up loading. Its console lines go to `console` (standard output unless the caller says
// otherwise); the ledger itself never prints.
// Only a file that does not exist yields new empty books named "My Books"
// (after the console line "Open file failed : No such file or directory"). A file that exists
// but cannot be opened, is not a regular file (a FIFO, a device, a folder) or cannot be read
// is the failure (its message): nothing is made of it, and the caller must not save over it.
// A file that is read but is not a books document (bad JSON, not UTF-8, missing members) gives
// empty "My Books" after the console line "Parsing file json failed : ...", once a copy of its
// bytes is kept beside it as "<file>.unreadable-YYYYMMDD-HHMMSS" (a console line names it), so
// no byte is lost when the fallback books are later saved to the same path. An earlier copy
// with the same bytes is kept instead of a new one. If no copy can be kept, that is the failure.
std::expected<Books, std::string> load_books(
    const std::filesystem::path& path, std::ostream& console = std::cout,
    files::FileSystem& file_system = files::posix_file_system());

enum class LoadFailure { Missing, CannotOpen, NotRegularFile, CannotRead, NotBooks };
struct LoadError {
  LoadFailure kind;
  // "Open file failed : ..." (Missing, CannotOpen), "<path> is not a regular file", the read
  // error, or "Parsing file json failed : ..." (not UTF-8 included).
  std::string message;
};
// For opening a file on the user's request: no fallback, every failure reported.
std::expected<Books, LoadError> load_books_strict(
    const std::filesystem::path& path, files::FileSystem& file_system = files::posix_file_system());

// What a load keeps. A caller that looks at nothing but the accounts, schedules and settings may
// leave the transactions out: they are still read and checked, so the books load or fail exactly
// as with them, but none is kept (large books then need room for a piece of them at a time). Books
// loaded without them must never be saved.
struct LoadKeeps {
  bool transactions = true;
};
std::expected<Books, LoadError> load_books_strict(
    const std::filesystem::path& path, LoadKeeps keeps,
    files::FileSystem& file_system = files::posix_file_system());

// Rewrites the whole file atomically (temporary file in the same folder, flush, rename);
// a failure leaves the previous file intact. A symbolic link is saved through: its target is
// replaced and the link stays. The error is the I/O error's text.
struct SaveBooks {
  files::FileSystem* file_system = &files::posix_file_system();
  // Handed every byte written as well (to digest what is now on disk).
  std::function<void(std::string_view)> watch;
  // Asked once the new file is on disk, just before it replaces the old one; its error stops
  // the save and leaves the old file as it is.
  files::BeforeReplacing before_replacing;
};
std::expected<void, std::string> save_books(const std::filesystem::path& path, const Books& books,
                                            const SaveBooks& how = {});

// Creates a new file; refuses an existing one ("A file using this name already exists"),
// other failures "Error while creating file: " and the system's description. A failure while
// writing the content removes the new file and is reported ("Error while writing file: ...").
std::expected<void, BooksError> new_books(
    const std::filesystem::path& path, const Books& books,
    files::FileSystem& file_system = files::posix_file_system());

}  // namespace ledger
