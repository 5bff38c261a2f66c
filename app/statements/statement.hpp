// A bank or card statement as every format reads into it (CSV through a mapping, OFX/QFX, QIF):
// the rows it books, the lines it could not read and why, and what the statement says of
// itself. Later steps (duplicates, rules, the preview) work on this form alone, whatever the
// file was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ledger/date.hpp"
#include "ledger/decimal.hpp"

namespace quorvale::statements {

// One part of a row that the statement splits over several categories (QIF "S" lines).
struct StatementSplit {
  std::string category;  // the statement's own name for it; may be empty
  std::string memo;
  ledger::Decimal amount;  // signed as the row's amount
};

// One transaction as the statement gives it, before it is booked.
struct StatementRow {
  std::size_t line = 0;  // 1-based line of the file where the row starts
  ledger::Date date;
  ledger::Decimal amount;    // signed: positive is money into the statement's account
  std::string description;   // payee or description, as the statement writes it
  std::string memo;          // further text; may be empty
  std::string reference;     // the bank's own identifier (OFX FITID, a reference column); may be empty
  std::string category;      // the statement's own category (QIF "L"); may be empty
  std::vector<StatementSplit> splits;  // empty unless the statement splits the row
};

// A line that looked like part of the statement but could not be read as a row: shown to the
// user, never dropped or guessed.
struct UnreadLine {
  std::size_t line = 0;  // 1-based
  std::string text;      // the line as it stands in the file, for the user to recognise
  std::string reason;    // "No date", "Unable to parse amount: 12,3,4", …
};

// One account's statement.
struct Statement {
  std::string account;  // the file's own name or number for the account; may be empty
  std::vector<StatementRow> rows;
  std::vector<UnreadLine> unread;
  std::optional<ledger::Decimal> closing_balance;  // when the statement gives one
  std::optional<ledger::Date> closing_date;
};

}  // namespace quorvale::statements
