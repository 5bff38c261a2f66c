// Which character separates a statement's fields. Banks in decimal-comma countries use ';',
// some exports use a tab or '|'.
#pragma once

#include <string_view>

namespace quorvale::statements {

// The one of ',' ';' tab '|' that splits the most of the first rows into the same number
// (two or more) of fields; on a tie, the one giving more fields. ',' when none splits any.
char detect_separator(std::string_view text);

}  // namespace quorvale::statements
