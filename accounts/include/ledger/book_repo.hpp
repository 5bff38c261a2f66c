// The books file: one compact JSON document per set of books. Paths always come from the caller.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "ledger/books.hpp"
#include "ledger/error.hpp"

namespace ledger {

// Start-up loading: a file that cannot be opened or parsed yields empty books named
// "My Books" after a console line ("Open file failed : ..." or "Parsing file json failed : ...").
// A file that opens but cannot be read as UTF-8 text is a failure (its message).
// Before falling back on an unparsable file, a copy of it is kept beside it as
// "<file>.unreadable-YYYYMMDD-HHMMSS" (a console line says where), so no byte is lost when the
// fallback books are later saved to the same path; if no copy can be made, that is the failure.
std::expected<Books, std::string> load_books(const std::filesystem::path& path);

enum class LoadFailure { CannotOpen, CannotRead, NotBooks };
struct LoadError {
  LoadFailure kind;
  // "Open file failed : ...", the read error, or "Parsing file json failed : ...".
  std::string message;
};
// For opening a file on the user's request: no fallback, every failure reported.
std::expected<Books, LoadError> load_books_strict(const std::filesystem::path& path);

// Rewrites the whole file atomically (temporary file in the same folder, flush, rename);
// a failure leaves the previous file intact. The error is the I/O error's text.
std::expected<void, std::string> save_books(const std::filesystem::path& path, const Books& books);
// The same, handing every byte written to `watch` as well (to digest what is now on disk).
std::expected<void, std::string> save_books(const std::filesystem::path& path, const Books& books,
                                            const std::function<void(std::string_view)>& watch);

// Creates a new file; refuses an existing one ("A file using this name already exists"),
// other failures "Error while creating file: " and the system's description. A failure while
// writing the content removes the new file and is reported ("Error while writing file: ...").
std::expected<void, BooksError> new_books(const std::filesystem::path& path, const Books& books);

}  // namespace ledger
