// Inside the ledger: the hot path of reading identifiers, dates and amounts from books files,
// which always hold them in one plain form. Each returns none for any other form; the caller
// then uses the value type's own parser, which knows every form and names the fault.
#pragma once

#include <optional>
#include <string_view>

#include "ledger/date.hpp"
#include "ledger/decimal.hpp"
#include "ledger/uuid.hpp"

namespace ledger::detail {

// The 36-character hyphenated form, hex digits of either case.
std::optional<Uuid> read_hyphenated_uuid(std::string_view text);

// "YYYY-MM-DD" with exactly four, two and two digits, naming a day that exists.
std::optional<Date> read_plain_date(std::string_view text);

// An optional '-', digits, and optionally '.' and more digits: nineteen digits at most.
std::optional<Decimal> read_plain_amount(std::string_view text);

}  // namespace ledger::detail
