// Date parsing: the books' own form, and statement dates with a pattern from the input (the
// text before the first newline). A date read in the books' form writes back to text that reads
// as the same date.
#include "ledger/date_parse.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ledger/date.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto date = ledger::Date::parse_iso(input)) {
    const auto again = ledger::Date::parse_iso(date->to_string());
    if (!again || *again != *date) std::abort();
  }
  const auto split = input.find('\n');
  const std::string_view pattern =
      split == std::string_view::npos ? "%Y-%m-%d" : input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
  (void)ledger::parse_date(text, pattern);
  return 0;
}
