#include "statements/mapping_proposal.hpp"

#include <algorithm>
#include <cstdint>
#include <map>

#include "ledger/records.hpp"
#include "statements/amounts.hpp"
#include "statements/column_names.hpp"
#include "statements/csv_table.hpp"
#include "statements/separators.hpp"
#include "statements/statement_dates.hpp"
#include "statements/text_encoding.hpp"

namespace quorvale::statements {

namespace {

using ledger::DateOrder;
using ledger::DecimalMark;
using ledger::StatementMapping;

constexpr std::size_t kHeaderSearchRows = 20;  // title lines above the header are few

// What the values of one column look like over the data rows.
struct ColumnValues {
  std::size_t filled = 0;       // rows with text in the column
  std::size_t dates = 0;        // read as a date in some order
  std::size_t amounts = 0;      // read as an amount with either decimal mark
  std::size_t with_marks = 0;   // amounts written with a fraction, sign or currency
  std::size_t directions = 0;   // direction words (D/K, DR/CR, debit/credit)
  std::size_t text_length = 0;  // total, for the most descriptive column
  bool is_dates() const { return filled > 0 && dates * 10 >= filled * 8; }
  bool is_money() const {
    return filled > 0 && amounts * 10 >= filled * 9 && with_marks > 0 && !is_dates();
  }
  bool is_direction() const { return filled > 0 && directions == filled; }
};

std::size_t most_common_width(const std::vector<CsvRow>& rows) {
  std::map<std::size_t, std::size_t> rows_by_width;
  for (const CsvRow& row : rows) {
    if (row.fields.size() >= 2) ++rows_by_width[row.fields.size()];
  }
  std::size_t width = 1, most = 0;
  for (const auto& [count, seen] : rows_by_width) {
    if (seen > most) {
      width = count;
      most = seen;
    }
  }
  return width;
}

bool looks_like_money(std::string_view text) {
  const MarkFit fit = decimal_marks_fitting(text);
  return fit.point || fit.comma;
}

bool has_money_marks(std::string_view text) {
  return text.find_first_of(".,-()$") != std::string_view::npos ||
         text.find("\xE2\x82\xAC") != std::string_view::npos ||
         text.find("\xC2\xA3") != std::string_view::npos;
}

ColumnValues values_of(const std::vector<const CsvRow*>& data, std::size_t column,
                       ledger::Date today) {
  ColumnValues values;
  for (const CsvRow* row : data) {
    if (column >= row->fields.size()) continue;
    const std::string_view text = trim_blanks(row->fields[column]);
    if (text.empty()) continue;
    ++values.filled;
    values.text_length += text.size();
    if (date_orders_fitting(text, today) != 0) ++values.dates;
    if (looks_like_money(text)) {
      ++values.amounts;
      if (has_money_marks(text)) ++values.with_marks;
    }
    if (direction_of_word(text) != DirectionWord::None) ++values.directions;
  }
  return values;
}

// The header row: among the first rows, the first naming a date column and at least one more
// known column; failing that, a row of the common width with no date or amount in it just above
// rows that have dates (a header in a language not known here).
std::optional<std::size_t> find_header(const std::vector<CsvRow>& rows, std::size_t width,
                                       ledger::Date today) {
  const std::size_t end = std::min(rows.size(), kHeaderSearchRows);
  for (std::size_t i = 0; i < end; ++i) {
    std::size_t known = 0;
    bool date = false;
    for (const std::string& name : rows[i].fields) {
      const ColumnRole role = role_of_heading(name);
      if (role == ColumnRole::Unknown) continue;
      ++known;
      date = date || role == ColumnRole::Date || role == ColumnRole::OtherDate;
    }
    if (known >= 2 && date) return i;
  }
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (rows[i].fields.size() != width) continue;
    const bool plain_words = std::ranges::none_of(rows[i].fields, [&](const std::string& f) {
      return date_orders_fitting(f, today) != 0 || looks_like_money(f);
    });
    const bool dates_below = std::ranges::any_of(rows[i + 1].fields, [&](const std::string& f) {
      return date_orders_fitting(f, today) != 0;
    });
    if (plain_words && dates_below) return i;
    if (!plain_words) break;  // data has begun: the file has no header
  }
  return std::nullopt;
}

std::optional<std::size_t> first_with_role(const std::vector<ColumnRole>& roles, ColumnRole role) {
  const auto found = std::ranges::find(roles, role);
  if (found == roles.end()) return std::nullopt;
  return static_cast<std::size_t>(found - roles.begin());
}

// The decimal mark every money value reads with; a question when both do and give different
// values, the more usual mark for the separator proposed first.
DecimalMark decide_decimal_mark(const std::vector<const CsvRow*>& data,
                                const StatementMapping& mapping,
                                std::vector<MappingQuestion>& questions) {
  std::size_t point = 0, comma = 0;
  bool differ = false;
  for (const CsvRow* row : data) {
    for (const auto& column : {mapping.amount_column, mapping.money_out_column,
                               mapping.money_in_column, mapping.balance_column}) {
      if (!column || *column >= row->fields.size()) continue;
      const std::string_view text = trim_blanks(row->fields[*column]);
      if (text.empty()) continue;
      const MarkFit fit = decimal_marks_fitting(text);
      point += fit.point ? 1 : 0;
      comma += fit.comma ? 1 : 0;
      differ = differ || fit.readings_differ;
    }
  }
  if (point != comma) return point > comma ? DecimalMark::Point : DecimalMark::Comma;
  const DecimalMark usual = mapping.separator == ';' ? DecimalMark::Comma : DecimalMark::Point;
  if (differ) {
    const DecimalMark other = usual == DecimalMark::Point ? DecimalMark::Comma : DecimalMark::Point;
    questions.push_back(
        {"decimal_mark",
         "The amounts read with either a decimal point or a decimal comma "
         "(\"1,250\" is 1250 or 1.25): which does the statement use?",
         {std::string(ledger::name_of(usual)), std::string(ledger::name_of(other))}});
  }
  return usual;
}

// The one order that reads every date; a question when two orders read every row and some row
// reads differently in each.
DateOrder decide_date_order(const std::vector<const CsvRow*>& data, std::size_t column,
                            ledger::Date today, std::vector<MappingQuestion>& questions) {
  std::uint8_t every = 0b111;
  std::map<DateOrder, std::size_t> rows_read;
  bool day_month_differ = false;
  for (const CsvRow* row : data) {
    if (column >= row->fields.size()) continue;
    const std::string_view text = trim_blanks(row->fields[column]);
    const std::uint8_t fitting = date_orders_fitting(text, today);
    if (fitting == 0) continue;  // a footer or a pending row: unread, not a vote
    every &= fitting;
    for (const auto order :
         {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
      if (fitting & order_bit(order)) ++rows_read[order];
    }
    const auto day_first = parse_statement_date(text, DateOrder::DayMonthYear, today);
    const auto month_first = parse_statement_date(text, DateOrder::MonthDayYear, today);
    day_month_differ = day_month_differ || (day_first && month_first && *day_first != *month_first);
  }
  for (const auto order :
       {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
    if (every == order_bit(order)) return order;
  }
  const std::uint8_t day_or_month =
      order_bit(DateOrder::DayMonthYear) | order_bit(DateOrder::MonthDayYear);
  if ((every & day_or_month) == day_or_month) {
    if (day_month_differ) {
      questions.push_back({"date_order",
                           "Every date reads both day first and month first (\"03/04\" is "
                           "3 April or March 4): which does the statement use?",
                           {std::string(ledger::name_of(DateOrder::DayMonthYear)),
                            std::string(ledger::name_of(DateOrder::MonthDayYear))}});
    }
    return DateOrder::DayMonthYear;
  }
  // No order reads every row: the one reading most, the rest shown as unread.
  DateOrder best = DateOrder::YearMonthDay;
  std::size_t most = 0;
  for (const auto& [order, count] : rows_read) {
    if (count > most) {
      best = order;
      most = count;
    }
  }
  return best;
}

// Money columns from the column names: money out and in, or an amount with its direction.
void money_from_names(const std::vector<ColumnRole>& roles, StatementMapping& mapping) {
  mapping.money_out_column = first_with_role(roles, ColumnRole::MoneyOut);
  mapping.money_in_column = first_with_role(roles, ColumnRole::MoneyIn);
  mapping.amount_column = first_with_role(roles, ColumnRole::Amount);
  if (mapping.amount_column) {
    // An amount beside in and out columns is their sum or a converted amount: in and out win.
    if (mapping.money_out_column || mapping.money_in_column) mapping.amount_column.reset();
  }
}

}  // namespace

std::expected<MappingProposal, std::string> propose_mapping(
    std::string_view bytes, ledger::Date today, std::optional<ledger::TextEncoding> encoding) {
  MappingProposal proposal;
  StatementMapping& mapping = proposal.mapping;
  mapping.encoding = encoding.value_or(detect_encoding(bytes));
  auto text = to_utf8(bytes, mapping.encoding);
  if (!text) return std::unexpected(text.error());
  mapping.separator = detect_separator(*text);
  const std::vector<CsvRow> rows = split_rows(*text, mapping.separator);
  if (rows.empty()) return std::unexpected(std::string("The statement is empty"));
  const std::size_t width = most_common_width(rows);

  const std::optional<std::size_t> header = find_header(rows, width, today);
  std::vector<ColumnRole> roles(width, ColumnRole::Unknown);
  if (header) {
    mapping.header_row = rows[*header].line;
    proposal.headings = rows[*header].fields;
    for (std::size_t i = 0; i < roles.size() && i < proposal.headings.size(); ++i) {
      roles[i] = role_of_heading(proposal.headings[i]);
    }
  }
  std::vector<const CsvRow*> data;
  for (std::size_t i = header ? *header + 1 : 0; i < rows.size(); ++i) {
    if (rows[i].fields.size() == width) data.push_back(&rows[i]);
  }
  std::vector<ColumnValues> values;
  for (std::size_t column = 0; column < width; ++column) {
    values.push_back(values_of(data, column, today));
  }

  // The date: the named booking date, else another named date, else the first column of dates.
  auto date = first_with_role(roles, ColumnRole::Date);
  if (!date) date = first_with_role(roles, ColumnRole::OtherDate);
  if (!date) {
    const auto found = std::ranges::find_if(values, &ColumnValues::is_dates);
    if (found != values.end()) date = static_cast<std::size_t>(found - values.begin());
  }
  if (!date) return std::unexpected(std::string("No column of the statement holds dates"));
  mapping.date_column = *date;

  money_from_names(roles, mapping);
  mapping.balance_column = first_with_role(roles, ColumnRole::Balance);
  mapping.reference_column = first_with_role(roles, ColumnRole::Reference);
  for (std::size_t column = 0; column < width; ++column) {
    if (roles[column] == ColumnRole::Description) mapping.description_columns.push_back(column);
  }

  // Columns the names did not place, from their values.
  const auto unplaced = [&](std::size_t column) {
    return roles[column] == ColumnRole::Unknown && column != mapping.date_column;
  };
  if (!mapping.amount_column && !mapping.money_out_column && !mapping.money_in_column) {
    std::vector<std::size_t> money;
    for (std::size_t column = 0; column < width; ++column) {
      if (unplaced(column) && values[column].is_money()) money.push_back(column);
    }
    const auto never_together = [&](std::size_t a, std::size_t b) {
      return std::ranges::none_of(data, [&](const CsvRow* row) {
        return !trim_blanks(row->fields[a]).empty() && !trim_blanks(row->fields[b]).empty();
      });
    };
    if (money.size() >= 2 && never_together(money[0], money[1])) {
      // Two columns that are never filled together are money out and money in, in the usual
      // order of debit before credit; the rows cannot tell which is which.
      mapping.money_out_column = money[0];
      mapping.money_in_column = money[1];
      proposal.questions.push_back({"money_columns",
                                    "Columns " + std::to_string(money[0] + 1) + " and " +
                                        std::to_string(money[1] + 1) +
                                        " hold money out and money in: is column " +
                                        std::to_string(money[0] + 1) + " the money out?",
                                    {"out_then_in", "in_then_out"}});
      if (money.size() >= 3 && !mapping.balance_column) mapping.balance_column = money[2];
    } else if (!money.empty()) {
      mapping.amount_column = money[0];
      if (money.size() >= 2 && !mapping.balance_column) mapping.balance_column = money[1];
    }
  }
  if (mapping.amount_column) {
    // A direction column: named so and holding direction words, or unnamed and holding only them.
    for (std::size_t column = 0; column < width; ++column) {
      const bool named = roles[column] == ColumnRole::Direction;
      if ((named || unplaced(column)) && values[column].is_direction()) {
        mapping.direction_column = column;
        break;
      }
    }
  }
  if (mapping.description_columns.empty()) {
    std::optional<std::size_t> longest;
    for (std::size_t column = 0; column < width; ++column) {
      if (!unplaced(column) || values[column].is_dates() ||
          values[column].amounts == values[column].filled)
        continue;
      if (mapping.direction_column == column) continue;
      if (!longest || values[column].text_length > values[*longest].text_length) longest = column;
    }
    if (longest) mapping.description_columns.push_back(*longest);
  }

  mapping.date_order = decide_date_order(data, mapping.date_column, today, proposal.questions);
  mapping.decimal_mark = decide_decimal_mark(data, mapping, proposal.questions);

  // A statement whose single amount column is mostly positive reads like a card's, where a
  // purchase is written positive; the user says which.
  if (mapping.amount_column && !mapping.direction_column) {
    std::size_t positive = 0, negative = 0;
    for (const CsvRow* row : data) {
      const auto amount = parse_amount(row->fields[*mapping.amount_column], mapping.decimal_mark);
      if (!amount || amount->value.is_zero() || amount->marked != MarkedDirection::None) continue;
      (amount->value.is_negative() ? negative : positive) += 1;
    }
    if (positive >= 3 && positive >= 3 * negative) {
      proposal.questions.push_back(
          {"positive_is_money_out",
           "Nearly every amount is positive: are they money spent, as on a card statement?",
           {"false", "true"}});
    }
  }
  return proposal;
}

}  // namespace quorvale::statements
