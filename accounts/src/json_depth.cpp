#include "ledger/json_depth.hpp"

namespace ledger {

std::optional<TooDeep> too_deep(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  std::size_t string_start = 0;
  std::string_view last_string;  // the last string closed at depth 1: a member's key, or value
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
        if (depth == 1) last_string = text.substr(string_start, i - string_start);
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        string_start = i + 1;
        break;
      case '[':
      case '{':
        if (++depth > limit) {
          const std::size_t first = text.find_first_not_of(" \t\r\n");
          const bool in_object = first != std::string_view::npos && text[first] == '{';
          return TooDeep{i, in_object && depth >= 2 ? std::string(last_string) : std::string()};
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

std::string too_deep_text(std::size_t limit) {
  return "nested deeper than " + std::to_string(limit) + " levels";
}

}  // namespace ledger
