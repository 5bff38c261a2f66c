/*
 * Decodes Base64 through a reverse lookup table built at compile time, and turns arbitrary bytes
 * into valid UTF-8. Base64 is read four characters at a time into a 24-bit group that yields up to
 * three bytes, and the first bad group drops what was decoded before it. The UTF-8 pass follows
 * the sign of one scanner's result: a positive length is copied, a negative one is skipped and
 * replaced. Nothing is kept between calls.
 */
#include "base64.hpp"

#include <array>
#include <cstdint>

namespace quorvale::shell {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_reverse() {
  std::array<std::int8_t, 256> table{};
  // -1 marks every character outside the alphabet. '=' is among them, so padding in the wrong
  // place fails as an invalid character.
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kReverse = make_reverse();

// Length of the valid UTF-8 sequence starting at `at`, or of its longest valid prefix
// (at least one byte) negated when the sequence is broken.
int utf8_sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    const std::size_t pos = at + static_cast<std::size_t>(i);
    // Input that ends inside a sequence counts as one broken piece: E2 82 at the end gives -2, and
    // a single replacement covers both bytes.
    if (pos >= bytes.size()) return -i;
    const unsigned char c = byte(pos);
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    // The offending byte is left out of the count, so it is read again as a possible lead: E2 41
    // gives -1, then 'A' is kept.
    if (c < lo || c > hi) return -i;
  }
  return length;
}

}  // namespace

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::unexpected("Base64 text length is not a multiple of 4");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::size_t padding = 0;
    if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      // Padded places shift in zeros so the bytes keep their positions. "TQ==" has values 19 and
      // 16, giving 0x4D0000, and only the top byte, 'M', is written.
      if (i >= 4 - padding) {
        group <<= 6;
        continue;
      }
      const std::int8_t value = kReverse[static_cast<unsigned char>(c)];
      if (value < 0) return std::unexpected("invalid Base64 character");
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // Bits that padding drops must be zero, so each byte string has exactly one encoding.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
      return std::unexpected("invalid Base64 padding");
    out.push_back(static_cast<char>(group >> 16));
    if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const int length = utf8_sequence(bytes, at);
    if (length > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      out.append("\xEF\xBF\xBD");
      at += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

}  // namespace quorvale::shell
