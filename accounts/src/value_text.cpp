// Decoding the 32 hex digits of a hyphenated identifier 16 at a time with SSE2 (always there
// on x86-64), or through a digit table elsewhere.
#include "uuid_text.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ledger::detail {

namespace {

bool hyphens_in_place(std::string_view text) {
  return text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
         text[23] == '-';
}

#if defined(__SSE2__)

// Sixteen hex digits, the first in the lowest lane, to eight bytes; false if any is not a hex
// digit.
bool decode16(std::uint64_t first, std::uint64_t second, std::uint64_t& out) {
  // Built in registers: loading back digits just stored piecewise would stall.
  const __m128i c = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
  const __m128i zero = _mm_setzero_si128();
  const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
  const __m128i is_digit = _mm_cmpeq_epi8(_mm_subs_epu8(digit, _mm_set1_epi8(9)), zero);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i is_letter = _mm_cmpeq_epi8(_mm_subs_epu8(letter, _mm_set1_epi8(5)), zero);
  if (_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) != 0xFFFF) return false;
  const __m128i value =
      _mm_or_si128(_mm_and_si128(is_digit, digit),
                   _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  // Each 16-bit lane holds a digit pair, the high digit in its low byte.
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0xFF)), 4),
                                     _mm_srli_epi16(value, 8));
  out = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, zero)));
  return true;
}

#else

constexpr std::array<std::uint8_t, 256> kHexDigits = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

bool decode16(std::uint64_t first, std::uint64_t second, std::uint64_t& out) {
  char digits[16];
  std::memcpy(digits, &first, 8);
  std::memcpy(digits + 8, &second, 8);
  std::uint8_t bytes[8];
  unsigned invalid = 0;
  for (int i = 0; i < 8; ++i) {
    const unsigned high = kHexDigits[static_cast<unsigned char>(digits[2 * i])];
    const unsigned low = kHexDigits[static_cast<unsigned char>(digits[2 * i + 1])];
    invalid |= high | low;
    bytes[i] = static_cast<std::uint8_t>((high << 4) | low);
  }
  std::memcpy(&out, bytes, 8);
  return (invalid & 0xF0) == 0;
}

#endif

std::uint64_t load8(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

std::uint64_t load4_pair(const char* low, const char* high) {
  std::uint32_t a, b;
  std::memcpy(&a, low, 4);
  std::memcpy(&b, high, 4);
  return a | (std::uint64_t{b} << 32);
}

}  // namespace

std::optional<Uuid> read_hyphenated_uuid(std::string_view text) {
  if (!hyphens_in_place(text)) return std::nullopt;
  // The digits in memory order without the hyphens (8-4-4-4-12), as four words of eight.
  // Byte order within a word follows memory on little-endian machines, which is what the
  // vector lanes expect.
  const char* t = text.data();
  std::uint64_t high = 0, low = 0;
  if (!decode16(load8(t), load4_pair(t + 9, t + 14), high) ||
      !decode16(load4_pair(t + 19, t + 24), load8(t + 28), low)) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 16> bytes;
  std::memcpy(bytes.data(), &high, 8);
  std::memcpy(bytes.data() + 8, &low, 8);
  return Uuid(bytes);
}

}  // namespace ledger::detail
