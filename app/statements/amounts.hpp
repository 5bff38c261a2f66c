// Money as banks write it in their statements: a decimal point or comma; digits grouped by
// comma, dot, blank or apostrophe; a minus before or after, parentheses, "CR"/"DR"; a currency
// sign or code before or after. Read exactly, never through floating point.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "ledger/decimal.hpp"
#include "ledger/statement_mapping.hpp"

namespace quorvale::statements {

// Whether the text itself says which way the money went ("12.00 CR", "DR 5.00").
enum class MarkedDirection : std::uint8_t { None, In, Out };

struct StatementAmount {
  ledger::Decimal value;  // negative when written with a minus or in parentheses
  MarkedDirection marked = MarkedDirection::None;
};

// The amount the text holds with the given decimal mark, or
// "Unable to parse amount: <text>" (also for empty text), or
// "Amount out of range: <text>" when it does not fit a Decimal.
std::expected<StatementAmount, std::string> parse_amount(std::string_view text,
                                                         ledger::DecimalMark mark);

// Which decimal marks read the text, and whether the two readings differ ("1,234" is 1234 or
// 1.234; "12" is the same either way).
struct MarkFit {
  bool point = false;
  bool comma = false;
  bool readings_differ = false;
};
MarkFit decimal_marks_fitting(std::string_view text);

// The text without surrounding blanks (ASCII blanks, no-break and thin spaces).
std::string_view trim_blanks(std::string_view text);

}  // namespace quorvale::statements
