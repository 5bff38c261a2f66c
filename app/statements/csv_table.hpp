// A statement file's rows as text: decoded to UTF-8 and split by its separator, each row with
// the line it starts on, so that every later step can name the line it speaks of.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/statement_mapping.hpp"

namespace quorvale::statements {

struct CsvRow {
  std::size_t line = 0;             // 1-based line on which the row starts
  std::vector<std::string> fields;  // as written, quotes removed
  std::string text;                 // the row's first line as it stands, for the user
  bool unclosed_quote = false;      // a quoted field ran to the end of the file
};

// The rows of the text split by `separator`. Empty lines are passed over.
std::vector<CsvRow> split_rows(std::string_view text, char separator);

}  // namespace quorvale::statements
