// How deeply JSON may nest wherever Quorvale reads it: books files, settings.json, command
// arguments. The readers descend one call per level, so a text nested a hundred thousand deep
// would run out of stack; such a text is refused before any of it is read. Real documents nest
// a handful of levels.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ledger {

inline constexpr std::size_t kMaxJsonDepth = 256;

struct TooDeep {
  std::size_t offset = 0;  // of the bracket that opens the level past the limit
  // The key of the outermost object's member that holds it, as written (escapes kept); empty
  // when the outermost value is no object or the bracket opens it.
  std::string member;
};

// Where `text` first nests deeper than `limit` (brackets inside strings do not count), or none.
// The text need not be valid JSON: the parser judges the rest.
std::optional<TooDeep> too_deep(std::string_view text, std::size_t limit = kMaxJsonDepth);

// "nested deeper than 256 levels"
std::string too_deep_text(std::size_t limit = kMaxJsonDepth);

}  // namespace ledger
