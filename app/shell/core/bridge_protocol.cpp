#include "bridge_protocol.hpp"

#include <simdjson.h>

#include <array>
#include <charconv>

#include "console/escaped_char.hpp"

namespace quorvale::shell {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_hex4(std::string& out, unsigned value) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void append_code_point(std::string& out, char32_t cp) {
  if (cp >= 0x10000) {  // outside the basic plane: a UTF-16 surrogate pair
    // For U+1F600, v is 0xF600: its upper bits 0x3D give d83d and its lower ten bits 0x200 give
    // de00.
    const char32_t v = cp - 0x10000;
    append_hex4(out, 0xD800 + static_cast<unsigned>(v >> 10));
    append_hex4(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
  } else {
    append_hex4(out, static_cast<unsigned>(cp));
  }
}

// Decodes one UTF-8 sequence at `text[i]`; a malformed one yields U+FFFD and consumes one byte.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so they fall to
  // the last branch together with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // Must come before the loop below, which would otherwise read past the end of a sequence cut
  // short.
  if (i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, surrogates and values out of range. E0 80 AF would decode to 0x2F,
  // below the 0x800 minimum; as one byte is consumed per failure, it ends up as three replacement
  // characters.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return cp;
}

}  // namespace

std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view json) {
  simdjson::ondemand::parser parser;
  // simdjson may read a little past the end of its input, so it needs this padded copy, which has
  // to outlive the document.
  const simdjson::padded_string padded(json);
  simdjson::ondemand::document doc;
  if (parser.iterate(padded).get(doc) != simdjson::SUCCESS)
    return std::unexpected("The message is not JSON");
  simdjson::ondemand::object object;
  if (doc.get_object().get(object) != simdjson::SUCCESS)
    return std::unexpected("The message is not an object");

  BridgeMessage message;
  std::string_view command;
  std::string_view args;
  // The unordered lookup accepts the fields in any order; a negative or fractional id fails like a
  // missing one.
  if (object.find_field_unordered("id").get_uint64().get(message.id) != simdjson::SUCCESS) {
    return std::unexpected("The message has no call id");
  }
  if (object.find_field_unordered("command").get_string().get(command) != simdjson::SUCCESS) {
    return std::unexpected("The message names no command");
  }
  auto args_field = object.find_field_unordered("args");
  // Only a missing field defaults to an empty object. The arguments travel as a string containing
  // JSON, so a nested object or null here is an error.
  if (args_field.error() == simdjson::NO_SUCH_FIELD) {
    args = "{}";
  } else if (args_field.get_string().get(args) != simdjson::SUCCESS) {
    return std::unexpected("The message's arguments are not JSON text");
  }
  // The views point into the parser's own storage, which goes away on return, hence the copies.
  message.command = std::string(command);
  message.args_json = std::string(args);
  return message;
}

std::expected<std::optional<std::string>, std::string> text_argument(std::string_view args_json,
                                                                     std::string_view key) {
  simdjson::ondemand::parser parser;
  const simdjson::padded_string padded(args_json);
  simdjson::ondemand::document doc;
  simdjson::ondemand::object object;
  if (parser.iterate(padded).get(doc) != simdjson::SUCCESS ||
      doc.get_object().get(object) != simdjson::SUCCESS) {
    return std::unexpected("The arguments are not a JSON object");
  }
  auto field = object.find_field_unordered(key);
  // An absent key and an explicit null both come back as no value, while "" comes back as an empty
  // string; callers can tell the latter apart.
  if (field.error() == simdjson::NO_SUCH_FIELD) return std::nullopt;
  bool is_null = false;
  if (field.is_null().get(is_null) == simdjson::SUCCESS && is_null) return std::nullopt;
  std::string_view value;
  if (field.get_string().get(value) != simdjson::SUCCESS) {
    return std::unexpected("The argument " + std::string(key) + " is not text");
  }
  return std::string(value);
}

namespace {

// The inside of js_string_literal, for text that arrives in pieces. A piece always ends
// between characters: answers are handed over at record boundaries.
void append_js_string_body(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      append_escaped_char(out, static_cast<char>(c), append_hex4);
      continue;
    }
    // next_code_point moves i itself, by at least one byte even on malformed input, so the loop
    // always ends.
    append_code_point(out, next_code_point(text, i));
  }
}

}  // namespace

std::string js_string_literal(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  append_js_string_body(out, text);
  out += '"';
  return out;
}

std::string settle_script(std::uint64_t id, CommandReply reply) {
  CommandAnswer& answer = reply.answer;
  // The largest 64-bit id has 20 digits, so the conversion always fits and its error code can go
  // unchecked.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), id).ptr;
  std::string script = "window.__quorvale_shell__.settle(";
  script.append(digits.data(), end);
  script += answer ? ", true, \"" : ", false, \"";
  // The answer is escaped into the script as it is written, never held whole beside it.
  if (answer) {
    answer->write_to([&script](std::string_view piece) { append_js_string_body(script, piece); });
  } else {
    append_js_string_body(script, answer.error().message);
  }
  script += '"';
  // The trailing arguments are positional: the error kind, then the undo state. A plain Failed is
  // left out as the default, but when an undo state follows, an empty string holds the kind's
  // place, as in settle(7, true, "…", "", "…").
  const bool kinded = !answer && answer.error().kind != ErrorKind::Failed;
  if (kinded || !reply.undo_state.empty()) {
    script += ", ";
    script += js_string_literal(kinded ? error_kind_name(answer.error().kind) : "");
  }
  if (!reply.undo_state.empty()) script += ", " + js_string_literal(reply.undo_state);
  script += ");";
  return script;
}

std::string settle_script(std::uint64_t id, CommandAnswer answer) {
  return settle_script(id, CommandReply{std::move(answer)});
}

// The payload is passed as a string holding JSON, not as a JavaScript object, so its content is
// never evaluated as code.
std::string event_script(std::string_view event, std::string_view payload_json) {
  return "window.__quorvale_shell__.deliver(" + js_string_literal(event) + ", " +
         js_string_literal(payload_json) + ");";
}

}  // namespace quorvale::shell
