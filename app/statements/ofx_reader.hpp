// OFX and QFX statements (OFX 1.x SGML and 2.x XML), bank and credit-card, read through
// libofx: one statement per account in the file, each row keeping its FITID as reference,
// and the ledger balance as the closing balance.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "statements/statement.hpp"

namespace quorvale::statements {

// The file's statements in the order the file gives them. A transaction that cannot be booked
// (an investment trade, no date, no amount) is an unread line of its account's statement.
// Failures: "The file is not an OFX statement", "The OFX file could not be read" (nothing in
// it could be), "Unable to write a temporary copy of the statement: <reason>".
std::expected<std::vector<Statement>, std::string> read_ofx(std::string_view text);

}  // namespace quorvale::statements
