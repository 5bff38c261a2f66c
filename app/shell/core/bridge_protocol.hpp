// What travels between the page's injected script and the shell: the messages the page posts,
// and the small scripts the shell runs in the page to answer a call or deliver an event.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_result.hpp"

namespace quorvale::shell {

// One call from the page: {"id":7,"command":"accounts","args":"{}"}. `args` is the JSON text of
// the argument object, so the command layer decodes it exactly as any other door would.
struct BridgeMessage {
  std::uint64_t id = 0;
  std::string command;
  std::string args_json;
};

std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view json);

// The text argument `key` of a shell facility's argument object; nothing when it is absent or
// null, an error when it is there but not text.
std::expected<std::optional<std::string>, std::string> text_argument(std::string_view args_json,
                                                                     std::string_view key);

// `text` as a JavaScript string literal in plain ASCII: quotes, backslashes, control characters
// and every non-ASCII character escaped, and invalid UTF-8 turned into U+FFFD, so the script
// carrying it always parses. The result is a valid JSON string as well.
std::string js_string_literal(std::string_view text);

// Settles the page's pending call `id`: resolves with the JSON answer (null when empty) or
// rejects with the error string. Then, when there are any: the error's kind ("" after a
// success; left out for a plain failure) and the undo state's JSON text.
std::string settle_script(std::uint64_t id, CommandReply reply);
std::string settle_script(std::uint64_t id, CommandAnswer answer);

// Hands `payload_json` to the page's listeners of `event` and to no one else.
std::string event_script(std::string_view event, std::string_view payload_json);

// The script injected before the page's own scripts: defines window.__QUORVALE__. The automation
// members exist only when `automation` is set.
std::string bridge_script(bool automation);

}  // namespace quorvale::shell
