// What a command answers, from its handler through the dispatcher to every door (the window,
// the browser bridge, the command line): the JSON text of its value ("null" for an empty
// success), or its error message, passed to the page unchanged.
#pragma once

#include <expected>
#include <string>

namespace quorvale {

using CommandResult = std::expected<std::string, std::string>;

inline CommandResult empty_success() { return std::string("null"); }

}  // namespace quorvale
