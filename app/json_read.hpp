// Reading the command layer's own JSON shapes (settings.json, the command records) from a
// parsed simdjson DOM. Errors use the same words as the ledger's readers: "missing field `id`",
// "duplicate field `id`", "invalid type: integer `5`, expected a string".
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace quorvale::json {

using Element = simdjson::dom::element;

// "invalid type: <what the value is>, expected <expected>".
std::string invalid_type(Element value, std::string_view expected);

std::expected<std::string, std::string> read_string(Element value);

// The JSON text of a value, compact: what the ledger's from_json<T> reads.
std::string text_of(Element value);

// The members of an object named by `keys`, each required once; other members are ignored.
// The first duplicate met while walking the object, else the first missing key, is the error.
template <std::size_t N>
std::expected<std::array<Element, N>, std::string> members(
    Element value, const std::array<std::string_view, N>& keys, std::string_view expected) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) {
    return std::unexpected(invalid_type(value, expected));
  }
  std::array<Element, N> found{};
  std::array<bool, N> seen{};
  for (const auto field : object) {
    for (std::size_t i = 0; i < N; ++i) {
      if (field.key != keys[i]) continue;
      if (seen[i]) return std::unexpected("duplicate field `" + std::string(keys[i]) + "`");
      seen[i] = true;
      found[i] = field.value;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i]) return std::unexpected("missing field `" + std::string(keys[i]) + "`");
  }
  return found;
}

}  // namespace quorvale::json
