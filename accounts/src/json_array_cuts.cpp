#include "json_array_cuts.hpp"

#include <bit>
#include <cstring>

#include "json_block_masks.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LEDGER_WIDE_SCAN 1
#endif

namespace ledger::detail {

namespace {

constexpr std::size_t kBlock = kJsonBlock;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

using BlockMasks = JsonBlockMasks;

// The bytes that a backslash escapes: the one after each backslash that is not itself escaped.
// `escaped_before` carries an escape over from the block before (simdjson's way of counting
// runs of backslashes without a loop).
std::uint64_t escaped_bytes(std::uint64_t backslashes, std::uint64_t& escaped_before) {
  if (backslashes == 0) {
    const std::uint64_t escaped = escaped_before;
    escaped_before = 0;
    return escaped;
  }
  backslashes &= ~escaped_before;
  const std::uint64_t follows_escape = backslashes << 1 | escaped_before;
  constexpr std::uint64_t kEvenBits = 0x5555'5555'5555'5555;
  const std::uint64_t odd_starts = backslashes & ~kEvenBits & ~follows_escape;
  std::uint64_t starts_on_even = 0;
  escaped_before = __builtin_add_overflow(odd_starts, backslashes, &starts_on_even) ? 1 : 0;
  return (kEvenBits ^ (starts_on_even << 1)) & follows_escape;
}

// Bit i set when an odd number of the bits up to and including i are set: from an opening
// quote up to its closing quote, exclusive.
std::uint64_t prefix_xor_by_shifts(std::uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// What a scan takes from its processor: the masks of a block, and which bytes are in strings.
struct PortableScan {
  static BlockMasks masks(const char* p) { return json_block_masks(p); }
  static std::uint64_t prefix_xor(std::uint64_t bits) { return prefix_xor_by_shifts(bits); }
};

#if defined(LEDGER_WIDE_SCAN)
// The wide scan: 32 bytes at a compare, and the string mask in one carry-less multiplication.
#define LEDGER_WIDE_TARGET __attribute__((target("avx2,popcnt,bmi,pclmul")))

// Bit i (from `shift` on) for each of the 32 bytes that is `c`.
LEDGER_WIDE_TARGET std::uint64_t wide_bits(__m256i bytes, char c, int shift) {
  const auto found = _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)));
  return std::uint64_t{static_cast<std::uint32_t>(found)} << shift;
}

LEDGER_WIDE_TARGET BlockMasks wide_masks_of(const char* p) {
  BlockMasks m;
  for (int half = 0; half < 2; ++half) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
    // '[' and '{' differ only in bit 5, as do ']' and '}'.
    const __m256i folded = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));
    const int shift = 32 * half;
    m.quotes |= wide_bits(bytes, '"', shift);
    m.backslashes |= wide_bits(bytes, '\\', shift);
    m.opens |= wide_bits(folded, '{', shift);
    m.closes |= wide_bits(folded, '}', shift);
    m.commas |= wide_bits(bytes, ',', shift);
  }
  return m;
}

LEDGER_WIDE_TARGET std::uint64_t wide_prefix_xor(std::uint64_t bits) {
  const __m128i all_ones = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i product =
      _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(bits)), all_ones, 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

struct WideScan {
  LEDGER_WIDE_TARGET static BlockMasks masks(const char* p) { return wide_masks_of(p); }
  LEDGER_WIDE_TARGET static std::uint64_t prefix_xor(std::uint64_t bits) {
    return wide_prefix_xor(bits);
  }
};

bool wide_scan_runs_here() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("pclmul");
}
#endif

}  // namespace

// A byte by byte walk: what comes before the array is a books file's few accounts and
// schedules.
std::optional<std::size_t> find_member_array(std::string_view text, std::string_view name) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '{') return std::nullopt;
  enum class After { Other, Name, Colon };  // what came last at the object's own level
  After after = After::Other;
  std::string_view last_string;
  std::size_t depth = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t begin = i + 1;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size()) return std::nullopt;
      if (depth == 1) {
        last_string = text.substr(begin, i - begin);
        after = After::Name;
      }
      continue;
    }
    if (is_space(c)) continue;
    if (c == '[' && depth == 1 && after == After::Colon && last_string == name) return i;
    after = (c == ':' && after == After::Name) ? After::Colon : After::Other;
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) return std::nullopt;
    }
  }
  return std::nullopt;
}

// Inlined into each scan, so the counting is compiled for the processor the scan is for.
template <class Scan>
__attribute__((always_inline)) inline std::optional<ArrayCuts::Cut> ArrayCuts::next_with(
    const TextWindow& window, std::size_t at_least, Scan) {
  if (closed_) return std::nullopt;
  const std::size_t window_end = window.at + window.bytes.size();
  while (block_at_ < window_end) {
    if (!loaded_) {
      // A block the window holds only in part is taken once the window holds it whole.
      if (block_at_ + kBlock > window_end && !window.ends_text) return std::nullopt;
      const char* bytes = window.bytes.data() + (block_at_ - window.at);
      char tail[kBlock];
      if (window_end - block_at_ < kBlock) {
        // The text's last block, filled out with blanks: nothing past the text is read.
        std::memset(tail, ' ', kBlock);
        std::memcpy(tail, bytes, window_end - block_at_);
        bytes = tail;
      }
      const BlockMasks m = Scan::masks(bytes);
      const std::uint64_t quotes = m.quotes & ~escaped_bytes(m.backslashes, escaped_before_);
      const std::uint64_t in_string = Scan::prefix_xor(quotes) ^ in_string_before_;
      in_string_before_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(in_string) >> 63);
      opens_ = m.opens & ~in_string;
      closes_ = m.closes & ~in_string;
      commas_ = m.commas & ~in_string;
      loaded_ = true;
    }
    const std::size_t end = block_at_ + kBlock;
    const auto closing = static_cast<std::size_t>(std::popcount(closes_));
    if (end <= at_least && depth_ > closing) {
      // No cut is wanted here and the array cannot close here, whatever the order of the
      // brackets: only the level they leave matters. Nearly every block goes this way.
      depth_ = depth_ + static_cast<std::size_t>(std::popcount(opens_)) - closing;
    } else {
      for (std::uint64_t events = opens_ | closes_ | commas_; events != 0; events &= events - 1) {
        const std::uint64_t bit = events & (~events + 1);
        const std::size_t at = block_at_ + static_cast<std::size_t>(std::countr_zero(events));
        const bool open = (opens_ & bit) != 0;
        const bool close = (closes_ & bit) != 0;
        opens_ &= ~bit;
        closes_ &= ~bit;
        commas_ &= ~bit;
        if (open) {
          ++depth_;
        } else if (close) {
          if (--depth_ == 0) {
            closed_ = true;
            return Cut{at, true};
          }
        } else if (depth_ == 1 && at >= at_least) {
          return Cut{at, false};
        }
      }
    }
    block_at_ = end;
    loaded_ = false;
  }
  return std::nullopt;
}

#if defined(LEDGER_WIDE_SCAN)
LEDGER_WIDE_TARGET std::optional<ArrayCuts::Cut> ArrayCuts::next_wide(const TextWindow& window,
                                                                      std::size_t at_least) {
  return next_with(window, at_least, WideScan{});
}
#endif

std::optional<ArrayCuts::Cut> ArrayCuts::next(const TextWindow& window, std::size_t at_least) {
#if defined(LEDGER_WIDE_SCAN)
  static const bool wide = wide_scan_runs_here();
  if (wide && !portable_) return next_wide(window, at_least);
#endif
  return next_with(window, at_least, PortableScan{});
}

}  // namespace ledger::detail
