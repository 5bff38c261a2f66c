/*
 * Encodes bytes as padded Base64, packing three at a time into a 24-bit group and cutting that
 * into four 6-bit letters.
 */
#include "test_support/base64.hpp"

#include <cstdint>

namespace test_support {

std::string base64_encode(std::string_view bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = bytes.size() - at < 3 ? bytes.size() - at : 3;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i)
      group = (group << 8) | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    // n bytes give n + 1 letters and the rest is padding: the single byte "M" becomes "TQ==".
    for (std::size_t i = 0; i < 4; ++i)
      out.push_back(i <= n ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=');
  }
  return out;
}

}  // namespace test_support
