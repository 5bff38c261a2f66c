/*
 * Words the reader's errors as plain strings without a position, which the caller appends;
 * `describe` names the value that was found, and its result is what `invalid_type` takes as
 * `found`.
 */
#include "ledger/json_errors.hpp"

namespace ledger::json_error {

// The first byte picks the kind, so "{" alone is enough for a map. An empty result means the token
// starts no JSON value, which `type_error` reports as a syntax error instead.
std::string describe(std::string_view token, std::string_view string_text) {
  if (token.empty()) return {};
  switch (token.front()) {
    case '"': return "string \"" + std::string(string_text) + "\"";
    case '{': return "map";
    case '[': return "sequence";
    case 't':
    case 'f':
      if (token != "true" && token != "false") break;
      return "boolean `" + std::string(token) + "`";
    case 'n':
      if (token != "null") break;
      return "null";
    default: {
      if (token.front() != '-' && (token.front() < '0' || token.front() > '9')) break;
      // Judged by spelling, not value: `2.0` and `1e3` are floating point, `-5` is an integer.
      // Later characters are not checked here.
      const bool fraction = token.find_first_of(".eE") != std::string_view::npos;
      return (fraction ? "floating point `" : "integer `") + std::string(token) + "`";
    }
  }
  return {};
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string duplicate_field(std::string_view name) {
  return "duplicate field `" + std::string(name) + "`";
}

std::string unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  std::string message = "unknown variant `" + std::string(text) + "`, expected ";
  // Exactly two names are joined by "or"; any other count, even one, takes the "one of" list.
  if (names.size() == 2) {
    return message + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  }
  message += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) message += ", ";
    message += "`" + std::string(names[i]) + "`";
  }
  return message;
}

}  // namespace ledger::json_error
