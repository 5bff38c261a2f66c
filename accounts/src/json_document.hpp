// Inside the ledger: reading a whole books document from a buffer the caller filled, so the
// books file can be read straight into the parser's padded buffer without another copy.
#pragma once

#include <simdjson.h>

#include <expected>
#include <string>
#include <string_view>

#include "ledger/books.hpp"

namespace ledger::detail {

// Every text is parsed as the one element of an array: "[" text "]". That lets one path read
// scalars and records alike and catch anything after the value.
simdjson::padded_string wrap(std::string_view text);

// `wrapped` holds "[" text "]" followed by simdjson's padding. The error names the line and
// column of the failure within text.
std::expected<Books, std::string> parse_books(simdjson::padded_string_view wrapped);

}  // namespace ledger::detail
