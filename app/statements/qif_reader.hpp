// Quicken Interchange Format statements: Bank, Cash and credit-card (CCard) sections, one
// statement per account when !Account blocks name several, split lines as a row's splits.
// The day/month order of the dates is decided by the rows as a whole.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/date.hpp"
#include "statements/day_month_order.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements {

struct QifOptions {
  ledger::Date today;                  // a two-digit year is read as the one nearest before it
  std::optional<DayMonthOrder> order;  // the user's choice; none: decided by the rows
};

struct QifFile {
  std::vector<Statement> statements;  // one per account, in the order the file names them
  DayMonthDecision dates;             // the order the dates were read in, and whether it is sure
};

// The file's statements. A record that cannot be read (no date, an amount that is not a
// number, splits that do not add up to the total, an investment record) is an unread line.
// A text with no section header ("!Type:Bank" …) at all is refused:
//   "The file has no QIF section header such as !Type:Bank"
std::expected<QifFile, std::string> read_qif(std::string_view text, const QifOptions& options);

// A QIF amount: "-1,234.56", "1.234,56", "12,50" (a lone comma before other than three
// digits is a decimal mark); none when it is not a number.
std::optional<ledger::Decimal> parse_qif_amount(std::string_view text);

}  // namespace quorvale::statements
