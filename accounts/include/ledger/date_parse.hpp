// strftime-style date parsing for imported statements ("%d/%m/%Y" and the rest of that family).
// Failures carry one of a fixed set of reason texts, shown to the user after the words
// "Unable to parse date: ".
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ledger/date.hpp"

namespace ledger {

// Reason texts, exactly as shown to users.
inline constexpr std::string_view kOutOfRange = "input is out of range";
inline constexpr std::string_view kImpossible = "no possible date and time matching input";
inline constexpr std::string_view kNotEnough = "input is not enough for unique date and time";
inline constexpr std::string_view kInvalid = "input contains invalid characters";
inline constexpr std::string_view kTooShort = "premature end of input";
inline constexpr std::string_view kTooLong = "trailing input";
inline constexpr std::string_view kBadFormat = "bad or unsupported format string";

// Parses the whole of `text` with `pattern`; the error is one of the reason texts above.
std::expected<Date, std::string> parse_date(std::string_view text, std::string_view pattern);

}  // namespace ledger
