// The words of every JSON reading error, shared by the ledger's readers and the application's:
// "invalid type: integer `5`, expected a string", "missing field `name`",
// "duplicate field `id`", "unknown variant `asset`, expected one of `Asset`, `Liability`, ...".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ledger::json_error {

// How a value is named in "invalid type": from its JSON token ("{" or the whole object for a
// map, "[" or the whole array for a sequence) and, for a string, its text with escapes undone:
// `string "x"`, "integer `5`", "floating point `1.5`", "boolean `true`", "null", "map",
// "sequence". Empty when the token is no JSON value at all.
std::string describe(std::string_view token, std::string_view string_text);

// "invalid type: <found>, expected <expected>".
std::string invalid_type(std::string_view found, std::string_view expected);
// "invalid value: <found>, expected <expected>".
std::string invalid_value(std::string_view found, std::string_view expected);
// "missing field `<name>`".
std::string missing_field(std::string_view name);
// "duplicate field `<name>`".
std::string duplicate_field(std::string_view name);
// "unknown variant `<text>`, expected `A` or `B`", or "..., expected one of `A`, `B`, `C`".
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names);

}  // namespace ledger::json_error
