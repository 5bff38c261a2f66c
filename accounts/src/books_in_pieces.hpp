// Inside the ledger: reading a large books file with its transactions parsed a piece at a time
// by one reused parser, from one small buffer the file is read into as it goes. Parsed whole,
// the text needs an index of every token, about half the text's size in fresh memory, and the
// text itself mapped or read into fresh memory: on a machine where a first-touched page is dear,
// that costs more than the parse. A piece's buffer and index stay small and warm. Whatever this
// reader does not expect it leaves to the whole-text reader, so every failure keeps its words
// and place.
#pragma once

#include <cstddef>
#include <expected>

#include "files/file_system.hpp"
#include "ledger/book_repo.hpp"
#include "ledger/books.hpp"

namespace ledger::detail {

struct PieceSizes {
  // Files of at least this many bytes are read in pieces; a smaller index costs little.
  std::size_t from = std::size_t{4} << 20;
  // About this much text of transactions is parsed at a time (a piece ends with a whole one).
  std::size_t piece = std::size_t{256} << 10;
  // The file is read this much at a time; the buffer grows for a transaction larger than that.
  std::size_t window = std::size_t{2} << 20;
};

enum class NotInPieces {
  Unsuited,  // too small, too large for one parse, or laid out otherwise
  Failed,    // the text is not what it must be, or the file changed or failed while read
};

// The books in `file`, opened and not yet read. Either way the caller reads the file whole next.
// Without `keeps.transactions` each piece is read and checked, then let go of.
std::expected<Books, NotInPieces> read_books_in_pieces(files::ReadableFile& file,
                                                       const PieceSizes& sizes,
                                                       LoadKeeps keeps = {});

}  // namespace ledger::detail
