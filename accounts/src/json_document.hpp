// Inside the ledger: reading a whole books document from a buffer the caller filled, so the
// books file can be read straight into the parser's padded buffer without another copy.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/books.hpp"

namespace ledger::detail {

// A books file's transactions take room for as many as the rest of the text could hold, at a
// size below any real transaction's, so the list is not grown (and moved) a dozen times on the way
// to a hundred thousand. Room that is never filled is never touched, so it costs no memory.
inline constexpr std::size_t kTransactionBytesAtLeast = 256;

// Every text is parsed as the one element of an array: "[" text "]". That lets one path read
// scalars and records alike and catch anything after the value.
simdjson::padded_string wrap(std::string_view text);

// `wrapped` holds "[" text "]" followed by simdjson's padding. The error names the line and
// column of the failure within text.
// With `release_step`, the text the parser has passed is handed back to the system about every
// `release_step` bytes (its pages then read as zeros, or as the file again where it is mapped),
// so a large file's text is not held whole beside the books built from it. The caller must not read
// the text afterwards.
std::expected<Books, std::string> parse_books(simdjson::padded_string_view wrapped,
                                              std::size_t release_step = 0);

// Reads `piece`, "[" elements "]" cut from a books text's transactions array at commas between
// elements, appending each transaction to `out`; `parser` is reused from piece to piece. False
// on any failure, unworded: the whole text is then read again to say what and where.
bool read_transaction_piece(simdjson::ondemand::parser& parser, simdjson::padded_string_view piece,
                            std::vector<Transaction>& out);

}  // namespace ledger::detail
