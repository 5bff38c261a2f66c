// Reading the command layer's own JSON shapes (command arguments, the command records,
// settings.json) without ever printing a value back to text: a JSON text is checked whole and
// split into the original text of the members wanted, and each member is then read once,
// ledger values by the ledger's own readers. Errors use the ledger's words
// (ledger/json_errors.hpp): "missing field `id`", "invalid type: integer `5`, expected a string".
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/json.hpp"
#include "ledger/json_errors.hpp"

namespace quorvale::json {

// Why a text could not be split.
struct SplitError {
  bool not_json = false;  // the text is no JSON at all; `message` is the parser's reason
  std::string message;    // otherwise "invalid type: <what it is>, expected <expected>"
  // The key of the object's member the fault lies in, as written; empty when it is not known
  // or lies outside every member.
  std::string member = {};
};

// The original text of each member of the JSON object `text` named in `names`, in the order
// of `names`; none for a name the object lacks. The whole text is checked as JSON first. A name
// given twice is the error "duplicate field `name`" when `refuse_repeats` is set; otherwise
// the first one counts. The views point into `text`. A text nested deeper than
// ledger::kMaxJsonDepth is refused before it is read ("nested deeper than 256 levels").
std::expected<std::vector<std::optional<std::string_view>>, SplitError> split_object(
    std::string_view text, std::span<const std::string_view> names, std::string_view expected,
    bool refuse_repeats);

// The original text of each element of the JSON array `text` (views into `text`).
std::expected<std::vector<std::string_view>, SplitError> split_array(std::string_view text,
                                                                     std::string_view expected);

// The members of a record, each required once; other members are ignored. The first repeated
// name met, else the first missing one, is the error.
template <std::size_t N>
std::expected<std::array<std::string_view, N>, std::string> members(
    std::string_view text, const std::array<std::string_view, N>& names,
    std::string_view expected) {
  auto split = split_object(text, names, expected, true);
  if (!split) return std::unexpected(std::move(split.error().message));
  std::array<std::string_view, N> found{};
  for (std::size_t i = 0; i < N; ++i) {
    if (!(*split)[i]) return std::unexpected(ledger::json_error::missing_field(names[i]));
    found[i] = *(*split)[i];
  }
  return found;
}

// A JSON string's text; "invalid type: ..., expected a string" for any other value.
inline std::expected<std::string, std::string> read_string(std::string_view text) {
  return ledger::from_json<std::string>(text);
}

}  // namespace quorvale::json
