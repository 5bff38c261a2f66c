// One character of quoted text, escaped the way console lines and the page's scripts both
// show it: a backslash before `"` and `\`, \n, \r and \t, and a caller's own form for the
// other control characters and DEL.
#pragma once

#include <string>

namespace quorvale {

// `control(out, byte)` writes the escape of a control character or DEL.
template <class Control>
void append_escaped_char(std::string& out, char c, Control&& control) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) {
    control(out, byte);
  } else {
    out += c;
  }
}

}  // namespace quorvale
