// Inside the ledger: reading a large books text with its transactions parsed a piece at a time
// by one reused parser. Parsed whole, the text needs an index of every token, about half the
// text's size in fresh memory, which on a machine where a first-touched page is dear costs more
// than the parse; a piece's index stays small and warm. Whatever this reader does not expect it
// leaves to the whole-text reader, so every failure keeps its words and place.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <expected>

#include "ledger/books.hpp"

namespace ledger::detail {

struct PieceSizes {
  // Texts of at least this many bytes are read in pieces; a smaller index costs little.
  std::size_t from = std::size_t{4} << 20;
  // About this much text of transactions is parsed at a time (a piece ends with a whole one).
  std::size_t piece = std::size_t{256} << 10;
};

enum class NotInPieces {
  Unsuited,          // too small, too large for one parse, or laid out otherwise: read it whole
  Failed,            // read the text whole to word the failure; it is as it was given
  FailedHandedBack,  // as Failed, but text was handed back: read the file again first
};

// `wrapped` as parse_books takes it, with its release_step: text the pieces have passed is
// handed back about every `release_step` bytes (0: kept whole).
std::expected<Books, NotInPieces> read_books_in_pieces(simdjson::padded_string_view wrapped,
                                                       const PieceSizes& sizes,
                                                       std::size_t release_step);

}  // namespace ledger::detail
