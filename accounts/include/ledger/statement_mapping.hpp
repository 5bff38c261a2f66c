// How one bank's CSV statement reads: which column holds what, and the conventions of its
// dates, numbers and text. Confirmed once by the user and kept with the account, so the next
// statement of the same bank reads without a question.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ledger {

// The order of day, month and year in the statement's dates (the separators and month names
// are read whatever they are).
enum class DateOrder : std::uint8_t { YearMonthDay, DayMonthYear, MonthDayYear };
// The character between whole units and the fraction: "12.50" or "12,50".
enum class DecimalMark : std::uint8_t { Point, Comma };
// The statement file's character encoding; single-byte ones are converted to UTF-8 on reading.
enum class TextEncoding : std::uint8_t { Utf8, Windows1252, Latin1, Windows1250 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<DateOrder> {
  static constexpr std::string_view type = "DateOrder";
  static constexpr std::array<std::string_view, 3> values{"YearMonthDay", "DayMonthYear",
                                                          "MonthDayYear"};
};
template <>
struct EnumNames<DecimalMark> {
  static constexpr std::string_view type = "DecimalMark";
  static constexpr std::array<std::string_view, 2> values{"Point", "Comma"};
};
template <>
struct EnumNames<TextEncoding> {
  static constexpr std::string_view type = "TextEncoding";
  static constexpr std::array<std::string_view, 4> values{"UTF-8", "windows-1252", "ISO-8859-1",
                                                          "windows-1250"};
};

// Columns are 0-based positions in the row. The money is read from exactly one of: an amount
// column (signed), money out and money in columns (either may be left out), or an amount
// column with a direction column beside it.
struct StatementMapping {
  char separator = ',';  // ',' ';' '\t' or '|'
  TextEncoding encoding = TextEncoding::Utf8;
  std::size_t header_row = 0;  // 1-based line of the column names; rows up to it are skipped
  std::size_t date_column = 0;
  DateOrder date_order = DateOrder::YearMonthDay;
  std::vector<std::size_t> description_columns{};  // joined in this order
  std::optional<std::size_t> amount_column{};
  std::optional<std::size_t> money_out_column{};  // the bank's "Debit", "Withdrawal", "Paid out"
  std::optional<std::size_t> money_in_column{};   // the bank's "Credit", "Deposit", "Paid in"
  std::optional<std::size_t> direction_column{};  // D/K, DR/CR, debit/credit beside the amount
  std::optional<std::size_t> balance_column{};    // the running balance after each row
  std::optional<std::size_t> reference_column{};  // the bank's own identifier of the row
  DecimalMark decimal_mark = DecimalMark::Point;
  bool positive_is_money_out = false;  // card statements that list purchases as positive

  friend bool operator==(const StatementMapping&, const StatementMapping&) = default;
};

}  // namespace ledger
