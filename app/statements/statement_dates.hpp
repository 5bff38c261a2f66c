// Dates as banks write them: any of '-' '/' '.' or blanks between the parts (a trailing one
// too: "2024.03.05."), month names or their short forms in the common languages of banks'
// exports, two-digit years, and timestamps, which are taken at the calendar date they show.
// The order of day and month is the statement's, decided by its rows (see date_orders_fitting).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "ledger/date.hpp"
#include "ledger/statement_mapping.hpp"

namespace quorvale::statements {

// The date in the given order, or "Unable to read date: <text>". A two-digit year is taken in
// the hundred years from 79 before `today`'s year to 20 after it. An eight-digit number is
// year, month and day ("20240305") whatever the order.
std::expected<ledger::Date, std::string> parse_statement_date(std::string_view text,
                                                              ledger::DateOrder order,
                                                              ledger::Date today);

// The orders that read the text as an existing date, one bit each (bit 1 << order).
std::uint8_t date_orders_fitting(std::string_view text, ledger::Date today);

constexpr std::uint8_t order_bit(ledger::DateOrder order) {
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(order));
}

// The month a name or its short form stands for (1..12), 0 for any other word. Case is
// ignored; a trailing '.' is allowed ("Sept.", "févr.", "Okt", "mrt", "maj").
int month_of_name(std::string_view word);

}  // namespace quorvale::statements
