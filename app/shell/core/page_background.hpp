// The colour the page paints behind everything, read from the `body` rule of its stylesheet, so
// the window shows it from its first frame: the wait for the page then looks like the page
// arriving, never a white flash or a blank. Header-only: the window module reads it from the
// page files it unpacks, and the tests read the same text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::shell {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The page's own dark grey, for a page whose stylesheet does not say.
inline constexpr Rgb kDefaultPageBackground{0x44, 0x44, 0x44};

namespace page_background_detail {

inline std::string without_comments(std::string_view css) {
  std::string out;
  for (std::size_t at = 0; at < css.size();) {
    const std::size_t open = css.find("/*", at);
    if (open == std::string_view::npos) {
      out.append(css.substr(at));
      break;
    }
    out.append(css.substr(at, open - at));
    const std::size_t close = css.find("*/", open + 2);
    if (close == std::string_view::npos) break;
    at = close + 2;
  }
  return out;
}

inline std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#444" or "#4a4a4a" at the start of `value`; other colour forms are not the page's.
inline std::optional<Rgb> hex_colour(std::string_view value) {
  value = trimmed(value);
  if (value.empty() || value.front() != '#') return std::nullopt;
  std::string_view digits = value.substr(1);
  const auto end = digits.find_first_of(" \t\r\n!;");
  digits = digits.substr(0, end);
  for (const char c : digits) {
    if (hex_digit(c) < 0) return std::nullopt;
  }
  const auto channel = [&](std::size_t i, std::size_t width) {
    const int high = hex_digit(digits[i]);
    const int low = width == 2 ? hex_digit(digits[i + 1]) : high;
    return static_cast<std::uint8_t>(high * 16 + low);
  };
  if (digits.size() == 3) return Rgb{channel(0, 1), channel(1, 1), channel(2, 1)};
  if (digits.size() == 6) return Rgb{channel(0, 2), channel(2, 2), channel(4, 2)};
  return std::nullopt;
}

// Whether a rule's selector list names `body` by itself ("html, body" counts; "body .x" not).
inline bool selects_body(std::string_view selectors) {
  while (!selectors.empty()) {
    const auto comma = selectors.find(',');
    if (trimmed(selectors.substr(0, comma)) == "body") return true;
    if (comma == std::string_view::npos) break;
    selectors.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace page_background_detail

// The last `background-color` or `background` colour of a rule for `body`, as the cascade
// would pick among rules alike; none when the stylesheet sets none in a form read here.
inline std::optional<Rgb> body_background(std::string_view stylesheet) {
  using namespace page_background_detail;
  const std::string css = without_comments(stylesheet);
  std::optional<Rgb> found;
  std::string_view rest = css;
  while (true) {
    const auto open = rest.find('{');
    if (open == std::string_view::npos) break;
    const std::string_view selectors = rest.substr(0, open);
    // An at-rule's block (@media) is skipped whole, nested rules and all: its colours hold
    // only sometimes.
    if (trimmed(selectors).starts_with('@')) {
      int depth = 0;
      std::size_t at = open;
      for (; at < rest.size(); ++at) {
        if (rest[at] == '{') ++depth;
        if (rest[at] == '}' && --depth == 0) break;
      }
      rest.remove_prefix(at < rest.size() ? at + 1 : rest.size());
      continue;
    }
    const auto close = rest.find('}', open);
    if (close == std::string_view::npos) break;
    std::string_view declarations = rest.substr(open + 1, close - open - 1);
    rest.remove_prefix(close + 1);
    if (!selects_body(selectors)) continue;
    while (!declarations.empty()) {
      const auto semicolon = declarations.find(';');
      const std::string_view declaration = declarations.substr(0, semicolon);
      const auto colon = declaration.find(':');
      if (colon != std::string_view::npos) {
        const std::string_view property = trimmed(declaration.substr(0, colon));
        if (property == "background-color" || property == "background") {
          if (auto colour = hex_colour(declaration.substr(colon + 1))) found = colour;
        }
      }
      if (semicolon == std::string_view::npos) break;
      declarations.remove_prefix(semicolon + 1);
    }
  }
  return found;
}

}  // namespace quorvale::shell
