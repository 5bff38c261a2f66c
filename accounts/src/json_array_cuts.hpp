// Inside the ledger: finding one large array in a JSON text and cutting it between elements, so
// its elements can be parsed a run at a time without indexing the whole text first. Only quotes,
// backslashes, brackets and commas are looked at; whether the text is JSON is the parser's to say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ledger::detail {

// The offset of the '[' that opens the value of the outermost object's first member named
// `name` (written without escapes), or none: no such member, its value is no array, or the text
// is no object.
std::optional<std::size_t> find_member_array(std::string_view text, std::string_view name);

// Some of a text's bytes: those from offset `at` on, and whether the text ends with them.
struct TextWindow {
  std::string_view bytes;
  std::size_t at = 0;
  bool ends_text = false;
};

// Walks an array from just after its '[', a block of 64 bytes at a time, counting levels only
// where a cut could fall. The text may be given a window at a time.
class ArrayCuts {
 public:
  struct Cut {
    std::size_t at = 0;  // offset of the ',' between two elements, or of the closing ']'
    bool closes = false;
  };

  // `portable`: the scan every x86-64 (or other) processor runs, where a wider one is chosen
  // by default when the processor has it; tests run both.
  explicit ArrayCuts(std::size_t open, bool portable = false)
      : block_at_(open + 1), portable_(portable) {}

  // The first ',' between elements at or after offset `at_least`, or the array's closing ']'
  // when that comes first; none when the window ends first (and with it the text, when the
  // window says so: the array is never closed). The window holds the text from the offset
  // after the last cut on, or the first block after it that the window did not hold whole.
  // Offsets only grow from call to call; after the ']' there is nothing more.
  std::optional<Cut> next(const TextWindow& window, std::size_t at_least);

 private:
  template <class Scan>
  std::optional<Cut> next_with(const TextWindow& window, std::size_t at_least, Scan scan);
  std::optional<Cut> next_wide(const TextWindow& window, std::size_t at_least);

  std::size_t block_at_;  // offset of the block whose events are still to be used
  bool loaded_ = false;
  bool closed_ = false;
  std::uint64_t opens_ = 0, closes_ = 0, commas_ = 0;  // outside strings, not yet used
  std::uint64_t in_string_before_ = 0;  // all ones when the block before ended inside a string
  std::uint64_t escaped_before_ = 0;    // 1 when the block before ended on an open escape
  std::size_t depth_ = 1;               // 1: between the array's elements
  bool portable_;
};

}  // namespace ledger::detail
