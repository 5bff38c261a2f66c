#include "ledger/json_depth.hpp"

#include <bit>
#include <cstdint>

#include "json_block_masks.hpp"

namespace ledger {

namespace {

// The key of the outermost object's member that holds the byte at `at` (the last string closed
// at depth 1 before it), or empty when the outermost value is no object or `at` opens it. A byte
// by byte walk: it runs once, for the error.
std::string member_holding(std::string_view text, std::size_t at) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || first >= at || text[first] != '{') return {};
  std::size_t depth = 0;
  bool in_string = false;
  std::size_t string_start = 0;
  std::string_view last_string;
  for (std::size_t i = 0; i < at; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
        if (depth == 1) last_string = text.substr(string_start, i - string_start);
      }
    } else if (c == '"') {
      in_string = true;
      string_start = i + 1;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string(last_string);
}

// The depth count, fed the text's quotes, backslashes and brackets in order.
class DepthCount {
 public:
  explicit DepthCount(std::size_t limit) : limit_(limit) {}

  // One such byte `c` at `at`; false once the text nests past the limit there.
  bool on(char c, std::size_t at) {
    if (at < skip_until_) return true;  // the byte after a backslash
    if (in_string_) {
      if (c == '\\') skip_until_ = at + 2;
      if (c == '"') in_string_ = false;
      return true;
    }
    if (c == '"') {
      in_string_ = true;
    } else if (c == '[' || c == '{') {
      if (++depth_ > limit_) {
        deep_at_ = at;
        return false;
      }
    } else if ((c == ']' || c == '}') && depth_ > 0) {
      --depth_;
    }
    return true;
  }

#if defined(__SSE2__)
  // A block of 64 bytes at `at` with no backslash in it and no escape pending from the block
  // before, given as bit masks (bit i: byte at+i). The quotes alone say which bytes are inside
  // strings; only the brackets outside them are then counted one by one.
  bool on_plain_block(std::size_t at, std::uint64_t quotes, std::uint64_t opens,
                      std::uint64_t closes) {
    std::uint64_t inside = quotes;  // from an opening quote up to its closing quote, exclusive
    for (int shift = 1; shift < 64; shift *= 2) inside ^= inside << shift;
    if (in_string_) inside = ~inside;
    in_string_ = (inside >> 63) != 0;
    // A closing quote is outside by this mask, an opening one inside: neither is a bracket.
    for (std::uint64_t brackets = (opens | closes) & ~inside; brackets != 0;
         brackets &= brackets - 1) {
      const int bit = std::countr_zero(brackets);
      if (opens >> bit & 1) {
        if (++depth_ > limit_) {
          deep_at_ = at + static_cast<std::size_t>(bit);
          return false;
        }
      } else if (depth_ > 0) {
        --depth_;
      }
    }
    return true;
  }
  bool escape_pending(std::size_t at) const { return at < skip_until_; }
#endif

  std::size_t deep_at() const { return deep_at_; }

 private:
  std::size_t limit_;
  std::size_t depth_ = 0;
  bool in_string_ = false;
  std::size_t skip_until_ = 0;
  std::size_t deep_at_ = 0;
};

bool is_special(char c) {
  return c == '"' || c == '\\' || c == '[' || c == ']' || c == '{' || c == '}';
}

#if defined(__SSE2__)
using detail::json_block_masks;
using detail::JsonBlockMasks;
constexpr std::size_t kBlock = detail::kJsonBlock;
#endif

}  // namespace

// A books file of a million transactions is 600 MB, and this pass reads all of it before the
// parser does: it goes 64 bytes at a time wherever a block holds no backslash (nearly all).
std::optional<TooDeep> too_deep(std::string_view text, std::size_t limit) {
  DepthCount count(limit);
  const auto found = [&]() -> std::optional<TooDeep> {
    return TooDeep{count.deep_at(), member_holding(text, count.deep_at())};
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + kBlock <= text.size(); i += kBlock) {
    const JsonBlockMasks m = json_block_masks(text.data() + i);
    if (m.backslashes == 0 && !count.escape_pending(i)) {
      if (!count.on_plain_block(i, m.quotes, m.opens, m.closes)) return found();
      continue;
    }
    for (std::uint64_t bits = m.quotes | m.backslashes | m.opens | m.closes; bits != 0;
         bits &= bits - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(bits));
      if (!count.on(text[at], at)) return found();
    }
  }
#endif
  for (; i < text.size(); ++i) {
    if (is_special(text[i]) && !count.on(text[i], i)) return found();
  }
  return std::nullopt;
}

std::string too_deep_text(std::size_t limit) {
  return "nested deeper than " + std::to_string(limit) + " levels";
}

}  // namespace ledger
