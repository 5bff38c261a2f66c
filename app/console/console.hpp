// Console lines: Quorvale's diagnostics are single lines on the console its caller chose
// (standard output for the window, standard error for `quorvale call`), each flushed at once
// so that they interleave correctly with lines the ledger library writes there.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace quorvale {

void console_line(std::ostream& console, std::string_view text);

// A text between double quotes, with a backslash before `"` and `\` and escapes for control
// characters: how paths appear in console lines ("load_file: \"/home/me/books.json\"").
std::string debug_quoted(std::string_view text);

}  // namespace quorvale
