/*
 * Turns the bytes of a CSV export into signed, dated transactions plus a list of the lines that
 * could not be used. The bytes are decoded and split into rows, and each row then passes a chain
 * of checks in which the first failure decides its reason. Rows that pass are booked, and their
 * readable balances are collected beside them. The closing balance is chosen after the loop,
 * because the direction in which the rows run is known only then.
 */
#include "statements/csv_statement.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "statements/amounts.hpp"
#include "statements/column_names.hpp"
#include "statements/csv_table.hpp"
#include "statements/statement_dates.hpp"
#include "statements/text_encoding.hpp"

namespace quorvale::statements {

namespace {

using ledger::StatementMapping;

// The fewest fields a row must have. Balance and reference columns are left out on purpose, since
// a row may end before them: with the date in column 0, description in 2, amount in 3 and balance
// in 5, the result is 4, and a row of four fields is still booked, without a balance.
std::size_t columns_needed(const StatementMapping& mapping) {
  std::size_t last = mapping.date_column;
  for (const std::size_t column : mapping.description_columns) last = std::max(last, column);
  for (const auto& column : {mapping.amount_column, mapping.money_out_column,
                             mapping.money_in_column, mapping.direction_column}) {
    if (column) last = std::max(last, *column);
  }
  return last + 1;
}

// The field, trimmed; empty when the row is shorter (an optional column at the end).
std::string_view field(const std::vector<std::string>& fields, std::optional<std::size_t> column) {
  if (!column || *column >= fields.size()) return {};
  return trim_blanks(fields[*column]);
}

// Drops the written sign first, so -50 and 50 in a money out column both become -50.
ledger::Decimal with_direction(const ledger::Decimal& value, bool money_in) {
  return money_in ? value.abs() : value.abs().negated();
}

// The row's signed amount: positive is money into the account.
std::expected<ledger::Decimal, std::string> amount_of(const std::vector<std::string>& fields,
                                                      const StatementMapping& mapping) {
  // The sign comes from the first source that applies: the direction column, then a direction
  // marked in the amount itself, then the written sign, which alone is subject to
  // positive_is_money_out.
  if (mapping.amount_column) {
    const std::string_view text = field(fields, mapping.amount_column);
    if (text.empty()) return std::unexpected("No amount");
    auto amount = parse_amount(text, mapping.decimal_mark);
    if (!amount) return std::unexpected(amount.error());
    if (mapping.direction_column) {
      const std::string_view word = field(fields, mapping.direction_column);
      const DirectionWord direction = direction_of_word(word);
      if (direction == DirectionWord::None) {
        return std::unexpected("Unknown direction: " + std::string(word));
      }
      return with_direction(amount->value, direction == DirectionWord::In);
    }
    if (amount->marked != MarkedDirection::None) {
      return with_direction(amount->value, amount->marked == MarkedDirection::In);
    }
    return mapping.positive_is_money_out ? amount->value.negated() : amount->value;
  }
  // Money out and money in columns: the bank's "Debit" is money leaving the account, whatever
  // sign it is written with.
  const std::string_view out_text = field(fields, mapping.money_out_column);
  const std::string_view in_text = field(fields, mapping.money_in_column);
  std::optional<ledger::Decimal> out, in;
  if (!out_text.empty()) {
    auto amount = parse_amount(out_text, mapping.decimal_mark);
    if (!amount) return std::unexpected(amount.error());
    // A zero counts as an unfilled column, so a row with 0.00 out and 12.50 in is read as 12.50 in
    // and not refused for having both.
    if (!amount->value.is_zero()) out = amount->value;
  }
  if (!in_text.empty()) {
    auto amount = parse_amount(in_text, mapping.decimal_mark);
    if (!amount) return std::unexpected(amount.error());
    if (!amount->value.is_zero()) in = amount->value;
  }
  if (out && in) return std::unexpected("Both money out and money in");
  if (out) return with_direction(*out, false);
  if (in) return with_direction(*in, true);
  if (out_text.empty() && in_text.empty()) return std::unexpected("No amount");
  // Reached when a column was filled but held only zero: a real amount of zero, unlike a row with
  // both columns blank.
  return ledger::Decimal{};
}

struct Balanced {
  std::size_t row;  // index into the statement's rows
  ledger::Decimal balance;
};

// Whether the rows run from the latest to the earliest: by their dates, and where every row
// has the same date, by the running balance.
bool newest_first(const std::vector<StatementRow>& rows, const std::vector<Balanced>& balances) {
  if (rows.size() < 2) return false;
  // Only the two end rows are compared; their dates settle the order whenever they differ.
  if (rows.front().date != rows.back().date) return rows.front().date > rows.back().date;
  if (balances.size() < 2) return false;
  const Balanced& first = balances[0];
  const Balanced& second = balances[1];
  // A balance is the one before it plus its own row's amount. With balances 70 then 100 and a
  // first amount of -30, 100 - 30 = 70 shows the first row is the later one. The forward reading
  // is tried first and wins if both fit; if neither fits, the rows count as oldest first.
  const auto forward = ledger::add(first.balance, rows[second.row].amount);
  if (forward && *forward == second.balance) return false;
  const auto backward = ledger::add(second.balance, rows[first.row].amount);
  return backward && *backward == first.balance;
}

}  // namespace

std::string joined_description(const std::vector<std::string>& fields,
                               const StatementMapping& mapping) {
  std::string out;
  for (const std::size_t column : mapping.description_columns) {
    const std::string_view text = field(fields, column);
    if (text.empty()) continue;
    if (!out.empty()) out.append(" - ");
    out.append(text);
  }
  return out;
}

std::expected<Statement, std::string> read_csv_statement(std::string_view bytes,
                                                         const StatementMapping& mapping,
                                                         ledger::Date today) {
  auto text = to_utf8(bytes, mapping.encoding);
  if (!text) return std::unexpected(text.error());
  const std::vector<CsvRow> rows = split_rows(*text, mapping.separator);
  const std::size_t needed = columns_needed(mapping);

  Statement statement;
  std::vector<Balanced> balances;
  const auto unread = [&](const CsvRow& row, std::string reason) {
    statement.unread.push_back({row.line, row.text, std::move(reason)});
  };
  for (const CsvRow& row : rows) {
    // Compares starting lines, so a heading row whose quoted names span several lines is skipped
    // whole. A header_row of 0 skips nothing, as lines count from 1.
    if (row.line <= mapping.header_row) continue;  // title lines and the column names
    if (std::ranges::all_of(row.fields,
                            [](const std::string& f) { return trim_blanks(f).empty(); })) {
      continue;  // a row of separators only holds nothing to account for
    }
    if (row.unclosed_quote) {
      unread(row, "A quoted field is not closed");
      continue;
    }
    if (row.fields.size() < needed) {
      unread(row, "Line has " + std::to_string(row.fields.size()) + " fields, expected " +
                      std::to_string(needed));
      continue;
    }
    const std::string_view date_text = field(row.fields, mapping.date_column);
    // Read before the date is checked, because the reason given for a missing date depends on
    // whether the amount is missing too. Its own error is reported only once the date has been
    // read.
    auto amount = amount_of(row.fields, mapping);
    if (date_text.empty()) {
      // Matches the exact text returned by amount_of(), so the two must change together.
      const bool no_amount = !amount && amount.error() == "No amount";
      unread(row, no_amount ? "No date or amount: the description of the line before, continued?"
                            : "No date");
      continue;
    }
    auto date = parse_statement_date(date_text, mapping.date_order, today);
    if (!date) {
      unread(row, date.error());
      continue;
    }
    if (!amount) {
      unread(row, amount.error());
      continue;
    }
    StatementRow& booked = statement.rows.emplace_back();
    booked.line = row.line;
    booked.date = *date;
    booked.amount = *amount;
    booked.description = joined_description(row.fields, mapping);
    booked.reference = std::string(field(row.fields, mapping.reference_column));
    const std::string_view balance_text = field(row.fields, mapping.balance_column);
    if (!balance_text.empty()) {
      // An unreadable balance does not unbook the row; it merely takes no part in finding the
      // closing balance.
      if (auto balance = parse_amount(balance_text, mapping.decimal_mark)) {
        // An index stays valid while statement.rows grows, where a pointer to the row might not.
        balances.push_back({statement.rows.size() - 1, balance->value});
      }
    }
  }
  if (!balances.empty()) {
    // The date is taken from the row that carries the chosen balance, which need not be the first
    // or last row booked.
    const Balanced& closing =
        newest_first(statement.rows, balances) ? balances.front() : balances.back();
    statement.closing_balance = closing.balance;
    statement.closing_date = statement.rows[closing.row].date;
  }
  return statement;
}

}  // namespace quorvale::statements
