// A CSV statement read through its mapping into the neutral statement form. Every row that is
// not a transaction, or cannot be read, is kept as an unread line with its reason; nothing is
// dropped or guessed.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ledger/date.hpp"
#include "ledger/statement_mapping.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements {

// The statement, or why the file cannot be read at all (its text is not in the mapping's
// encoding). `today` places two-digit years. Reasons of unread lines:
//   "Line has 2 fields, expected 5"          a broken line or a footer
//   "No date"                                a pending row
//   "No date or amount: the description of the line before, continued?"
//   "Unable to read date: Closing balance"   a balance line or a footer
//   "No amount", "Unable to parse amount: 12,3,4", "Amount out of range: …"
//   "Both money out and money in", "Unknown direction: X"
//   "A quoted field is not closed"
// The closing balance is the balance column's value on the latest row.
std::expected<Statement, std::string> read_csv_statement(std::string_view bytes,
                                                         const ledger::StatementMapping& mapping,
                                                         ledger::Date today);

// The row's description: the mapping's description columns, each trimmed, the empty ones left
// out, joined by " - ".
std::string joined_description(const std::vector<std::string>& fields,
                               const ledger::StatementMapping& mapping);

}  // namespace quorvale::statements
