// Plain forms of identifiers, dates and amounts. The identifier's 32 hex digits are decoded 16
// at a time with SSE2 (always there on x86-64), or through a digit table elsewhere.
#include "value_text.hpp"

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
[[gnu::always_inline]] inline bool decode16(std::uint64_t first, std::uint64_t second,
                                            std::uint64_t& out) {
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
  for (int c = '0'; c <= '9'; ++c)
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c)
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c)
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(const char* at) { return (at[0] - '0') * 10 + (at[1] - '0'); }

}  // namespace

std::optional<Date> read_plain_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(text[i])) return std::nullopt;
  }
  const auto date = Date::from_ymd(two_digits(text.data()) * 100 + two_digits(text.data() + 2),
                                   two_digits(text.data() + 5), two_digits(text.data() + 8));
  if (!date) return std::nullopt;
  return *date;
}

std::optional<Decimal> read_plain_amount(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int scale = -1;  // -1 until the point
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      ++digits;
      if (scale >= 0) ++scale;
    } else if (c == '.' && scale < 0 && digits > 0) {
      scale = 0;
    } else {
      return std::nullopt;
    }
  }
  // Nineteen digits always fit 64 bits; a point needs digits on both sides.
  if (digits == 0 || digits > 19 || scale == 0) return std::nullopt;
  const auto value = Decimal::from_parts(negative, 0, static_cast<std::uint32_t>(mantissa >> 32),
                                         static_cast<std::uint32_t>(mantissa),
                                         static_cast<std::uint8_t>(scale < 0 ? 0 : scale));
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace ledger::detail
