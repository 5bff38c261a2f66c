/*
 * Builds each console line whole and quotes text through append_escaped_char, to which it gives
 * its own form for control characters.
 */
#include "console/console.hpp"

#include "console/escaped_char.hpp"

namespace quorvale {

void console_line(std::ostream& console, std::string_view text) {
  console << text << '\n';
  console.flush();
}

std::string debug_quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    append_escaped_char(out, c, [](std::string& escaped, unsigned char byte) {
      escaped += "\\u{";
      if (byte >= 0x10) escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xf];
      escaped += '}';
    });
  }
  out += '"';
  return out;
}

}  // namespace quorvale
