// What a command handler answers: the JSON text of its value ("null" for an empty success),
// or its error message, passed to the page unchanged.
#pragma once

#include <expected>
#include <string>

namespace quorvale {

using HandlerResult = std::expected<std::string, std::string>;

inline HandlerResult empty_success() { return std::string("null"); }

}  // namespace quorvale
