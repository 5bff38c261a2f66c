// Inside the ledger: where the bytes that give a JSON text its shape (quotes, backslashes,
// brackets, commas) lie in a block of 64 bytes, one bit per byte, for the scans that walk a
// large text a block at a time rather than a byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ledger::detail {

inline constexpr std::size_t kJsonBlock = 64;

// Bit i for byte i: '[' and '{' are opens, ']' and '}' closes.
struct JsonBlockMasks {
  std::uint64_t quotes = 0, backslashes = 0, opens = 0, closes = 0, commas = 0;
};

inline JsonBlockMasks json_block_masks(const char* p) {
  JsonBlockMasks m;
#if defined(__SSE2__)
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    // '[' and '{' differ only in bit 5, as do ']' and '}'.
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const auto bits = [&](__m128i found) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(found)))
             << (16 * part);
    };
    m.quotes |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    m.backslashes |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    m.opens |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')));
    m.closes |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
    m.commas |= bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
  }
#else
  for (std::size_t i = 0; i < kJsonBlock; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (p[i]) {
      case '"': m.quotes |= bit; break;
      case '\\': m.backslashes |= bit; break;
      case '[':
      case '{': m.opens |= bit; break;
      case ']':
      case '}': m.closes |= bit; break;
      case ',': m.commas |= bit; break;
      default: break;
    }
  }
#endif
  return m;
}

}  // namespace ledger::detail
