// Inside the ledger: loading a books file with the size from which its text is handed back
// while it is parsed, so tests can reach that path with small files.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <ostream>
#include <string>

#include "books_in_pieces.hpp"
#include "file_text.hpp"
#include "files/file_system.hpp"
#include "ledger/book_repo.hpp"

namespace ledger::detail {

// A text of at least `from` bytes is handed back about every `step` bytes as the parser passes
// it (parse_books' release_step). Below 128 MB it is kept: handing it back costs about 5% of a
// load, for little memory; at 1,000,000 transactions it keeps 611 MB of text from being held
// beside 380 MB of books.
// A mapped text costs nothing to hand back (its pages are the system's cache, read again
// should anything need them), so from `mapped_from` bytes on it is handed back too.
// A file of at least `map_from` bytes is mapped rather than read (FileText).
// A large text's transactions are read in pieces (books_in_pieces.hpp) as `pieces` says.
struct TextRelease {
  std::size_t from = std::size_t{128} << 20;
  std::size_t step = std::size_t{16} << 20;
  std::size_t mapped_from = std::size_t{16} << 20;
  std::size_t map_from = kMapFrom;
  PieceSizes pieces{};
  LoadKeeps keeps{};
};

// load_books and load_books_strict with that choice.
std::expected<Books, std::string> load_books(
    const std::filesystem::path& path, std::ostream& console, const TextRelease& release,
    files::FileSystem& file_system = files::posix_file_system());
std::expected<Books, LoadError> load_books_strict(
    const std::filesystem::path& path, const TextRelease& release,
    files::FileSystem& file_system = files::posix_file_system());

}  // namespace ledger::detail
