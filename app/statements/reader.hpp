// Bank and card statements in CSV form, turned into one-entry recorded transactions against
// one account. Columns are found by their header names; dates are read with the configured
// import pattern; the side comes from the amount's sign or from the larger of debit and credit.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/decimal.hpp"
#include "ledger/records.hpp"

namespace quorvale {

enum class ColumnKind : std::uint8_t { Date, Description, Debit, Credit, Amount, Balance, Unknown };

// A heading's kind: its lower-cased text equal to "date", "description", "debit", "credit",
// "amount" or "balance"; anything else (a leading blank included) is Unknown.
ColumnKind classify_heading(std::string_view heading);

// The text of the row's field in the leftmost column of `kind`, or
// "Unable to find value for column." when the row has no field there.
std::expected<std::string_view, std::string> get_value(std::span<const std::string_view> row,
                                                       std::span<const ColumnKind> kinds,
                                                       ColumnKind kind);

// A statement's money text as an exact amount: "$" and "," removed, "(45.10)" negative,
// nothing left is zero. Anything else that is not a plain number is
// "Unable to parse amount: <text>".
std::expected<ledger::Decimal, std::string> parse_money_str(std::string_view text);

// The statement's transactions in row order, or the message that fails the import. A row that
// cannot be read fails it too, naming the row's line in the file and why:
//   "Line 3 of the statement has 4 fields, expected 3"
//   "Line 5 of the statement is not valid UTF-8 text"
//   "The statement has a quoted field that is not closed, starting on line 7"
std::expected<std::vector<ledger::Transaction>, std::string> read_transations(
    const std::filesystem::path& path, const ledger::Account& account,
    std::string_view date_pattern);

// The statement file's bytes, or why it cannot be read: "Unable to read csv file. <reason>".
std::expected<std::string, std::string> read_statement_text(const std::filesystem::path& path);

// Why a statement was refused, and the line of the row whose field could not be read (0 when
// the message names its line itself or concerns no one row).
struct StatementError {
  std::string message;
  std::size_t line = 0;
};
std::expected<std::vector<ledger::Transaction>, StatementError> read_statement_rows(
    std::string_view text, const ledger::Account& account, std::string_view date_pattern);
// The message with its line: "Line 4 of the statement: Unable to parse amount: x".
std::string describe(const StatementError& error);

// The same from the statement's text already in memory, the message without the line.
std::expected<std::vector<ledger::Transaction>, std::string> read_statement(
    std::string_view text, const ledger::Account& account, std::string_view date_pattern);

}  // namespace quorvale
