// Console lines: Quorvale's diagnostics are single lines on standard output, each flushed at
// once so that they interleave correctly with lines the ledger library writes.
#pragma once

#include <string>
#include <string_view>

namespace quorvale {

void console_line(std::string_view text);

// A text between double quotes, with a backslash before `"` and `\` and escapes for control
// characters: how paths appear in console lines ("load_file: \"/home/me/books.json\"").
std::string debug_quoted(std::string_view text);

}  // namespace quorvale
