/*
 * Reads the dates statements write, with numeric or named months, two-digit or four-digit years
 * and an optional time behind them. date_parts cuts the text into three runs of digits or letters,
 * and read_in_order gives them the roles of year, month and day that a DateOrder sets.
 * parse_statement_date reads with one order, while date_orders_fitting tries all three and reports
 * which succeed, so the order can be narrowed down from sample dates. Failures travel as empty
 * optionals until parse_statement_date turns them into a message. The caller supplies today, which
 * only decides the century of two-digit years.
 */
#include "statements/statement_dates.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "statements/amounts.hpp"

namespace quorvale::statements {

namespace {

struct MonthName {
  std::string_view name;  // lower case
  int month;
};

// Full names in English, German, French, Spanish, Italian, Dutch, Portuguese and the Nordic
// languages; a word names the month when it is the name or its beginning of three letters or
// more. Short forms that are no such beginning are listed as themselves.
constexpr std::array<MonthName, 85> kMonthNames = {{
    {"january", 1},
    {"february", 2},
    {"march", 3},
    {"april", 4},
    {"may", 5},
    {"june", 6},
    {"july", 7},
    {"august", 8},
    {"september", 9},
    {"october", 10},
    {"november", 11},
    {"december", 12},
    {"januar", 1},
    {"februar", 2},
    {"m\xC3\xA4rz", 3},
    {"mai", 5},
    {"juni", 6},
    {"juli", 7},
    {"oktober", 10},
    {"dezember", 12},
    {"j\xC3\xA4nner", 1},
    {"janvier", 1},
    {"f\xC3\xA9vrier", 2},
    {"fevrier", 2},
    {"mars", 3},
    {"avril", 4},
    {"juin", 6},
    {"juillet", 7},
    {"ao\xC3\xBBt", 8},
    {"aout", 8},
    {"septembre", 9},
    {"octobre", 10},
    {"novembre", 11},
    {"d\xC3\xA9"
     "cembre",
     12},
    {"decembre", 12},
    {"enero", 1},
    {"febrero", 2},
    {"marzo", 3},
    {"abril", 4},
    {"mayo", 5},
    {"junio", 6},
    {"julio", 7},
    {"agosto", 8},
    {"septiembre", 9},
    {"setiembre", 9},
    {"octubre", 10},
    {"noviembre", 11},
    {"diciembre", 12},
    {"gennaio", 1},
    {"febbraio", 2},
    {"aprile", 4},
    {"maggio", 5},
    {"giugno", 6},
    {"luglio", 7},
    {"settembre", 9},
    {"ottobre", 10},
    {"dicembre", 12},
    {"januari", 1},
    {"februari", 2},
    {"maart", 3},
    {"mei", 5},
    {"augustus", 8},
    {"mrt", 3},
    {"janeiro", 1},
    {"fevereiro", 2},
    {"mar\xC3\xA7o", 3},
    {"maio", 5},
    {"junho", 6},
    {"julho", 7},
    {"setembro", 9},
    {"outubro", 10},
    {"novembro", 11},
    {"dezembro", 12},
    {"maj", 5},
    {"augusti", 8},
    {"desember", 12},
    {"marts", 3},
    {"okt", 10},
    {"dez", 12},
    {"des", 12},
    {"sept", 9},
    {"jan", 1},
    {"feb", 2},
    {"fev", 2},
    {"dic", 12},
}};

// ASCII and the accented capitals of Latin-1 in lower case; other text unchanged.
std::string folded(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Bytes above 0x7F can be negative as plain char, and the comparison with 0xC3 would then
    // fail.
    const auto c = static_cast<unsigned char>(word[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c + 32));
    } else if (c == 0xC3 && i + 1 < word.size()) {
      auto next = static_cast<unsigned char>(word[i + 1]);
      // In UTF-8 these capitals are 0xC3 and a second byte 32 below the small letter's: C3 84
      // becomes C3 A4. 0x97 is the multiplication sign, which has no lower case.
      if (next >= 0x80 && next <= 0x9E && next != 0x97)
        next = static_cast<unsigned char>(next + 32);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(next));
      // The second byte has been written already, so it is stepped over.
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Every byte from 0x80 up counts as a letter, which keeps a UTF-8 month name in one part.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

struct Part {
  std::string_view text;
  bool number;
};

// The date's three parts: runs of digits or letters, up to a time ("10:22", "T10:22:00Z").
std::optional<std::vector<Part>> date_parts(std::string_view text) {
  text = trim_blanks(text);
  std::vector<Part> parts;
  std::size_t i = 0;
  // Stops after the third part, so that the digits of a time are not taken for parts.
  while (i < text.size() && parts.size() < 3) {
    const char c = text[i];
    if (is_digit(c) || is_letter(c)) {
      // The first character fixes the kind of the run, so "05Mar2024" splits into 05, Mar and 2024
      // without separators.
      const bool number = is_digit(c);
      const std::size_t start = i;
      while (i < text.size() && (number ? is_digit(text[i]) : is_letter(text[i]))) ++i;
      parts.push_back({text.substr(start, i - start), number});
    } else if (c == '-' || c == '/' || c == '.' || c == ' ' || c == ',') {
      ++i;
    } else {
      return std::nullopt;
    }
  }
  // "20240305" has come out as a single part and is cut into 2024, 03 and 05.
  if (parts.size() == 1 && parts[0].number && parts[0].text.size() == 8) {
    const std::string_view compact = parts[0].text;
    parts = {
        {compact.substr(0, 4), true}, {compact.substr(4, 2), true}, {compact.substr(6, 2), true}};
  }
  if (parts.size() != 3) return std::nullopt;
  // What may follow: nothing, separators, or a time.
  std::string_view rest = text.substr(i);
  while (!rest.empty() && (rest.front() == '.' || rest.front() == ' ')) rest.remove_prefix(1);
  if (!rest.empty()) {
    if (rest.front() == 'T' || rest.front() == 't') rest.remove_prefix(1);
    // Only the start of the time is checked, one or two digits and a colon as in "9:05" or
    // "10:22"; what follows is ignored. The length test comes first because rest[2] is read.
    const bool time = rest.size() >= 4 && is_digit(rest[0]) &&
                      (rest[1] == ':' || (is_digit(rest[1]) && rest[2] == ':'));
    if (!time) return std::nullopt;
  }
  return parts;
}

// Expects digits only. The limit of four keeps the value far from overflowing an int.
std::optional<int> number_of(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Two digits fall in the hundred years from 79 before today's year to 20 after it. In 2024, "44"
// gives 2044, while "45" first gives 2045, past the limit, and becomes 1945. Near the end of a
// century the other correction works: in 2090, "05" first gives 2005 and becomes 2105.
std::optional<int> year_of(std::string_view digits, ledger::Date today) {
  if (digits.size() == 4) return number_of(digits);
  if (digits.size() != 2) return std::nullopt;
  // Two digits are within number_of's limits, so there is a value to take.
  const int yy = *number_of(digits);
  const int now = today.year();
  int year = now - now % 100 + yy;
  if (year > now + 20) year -= 100;
  if (year < now - 79) year += 100;
  return year;
}

// Takes optionals so that a part that failed to read ends here, and callers need not check each
// one.
std::optional<ledger::Date> date_of(std::optional<int> year, std::optional<int> month,
                                    std::optional<int> day) {
  if (!year || !month || !day) return std::nullopt;
  auto date = ledger::Date::from_ymd(*year, *month, *day);
  if (!date) return std::nullopt;
  return *date;
}

// More than two digits cannot be a day, which stops a year from being read as one. Whether the day
// exists is left to from_ymd.
std::optional<int> day_of(const Part& part) {
  if (!part.number || part.text.size() > 2) return std::nullopt;
  return number_of(part.text);
}

std::optional<int> month_of(const Part& part) {
  if (part.number) return part.text.size() <= 2 ? number_of(part.text) : std::nullopt;
  const int month = month_of_name(part.text);
  // month_of_name returns 0 for an unknown word, which must not go on as a month number.
  if (month == 0) return std::nullopt;
  return month;
}

// A date read in one order; a month written as a name must stand where that order puts the
// month, except that "Mar 05 2024" and "05 Mar 2024" both read, each in its own order.
std::optional<ledger::Date> read_in_order(const std::vector<Part>& parts, ledger::DateOrder order,
                                          ledger::Date today) {
  const Part& a = parts[0];
  const Part& b = parts[1];
  const Part& c = parts[2];
  switch (order) {
    case ledger::DateOrder::YearMonthDay:
      // This order insists on four digits, so "01/02/03" is never read with the year first.
      if (!a.number || a.text.size() != 4) return std::nullopt;
      return date_of(year_of(a.text, today), month_of(b), day_of(c));
    case ledger::DateOrder::DayMonthYear:
      // year_of expects digits, so a word in the year's place is refused beforehand.
      if (!c.number) return std::nullopt;
      return date_of(year_of(c.text, today), month_of(b), day_of(a));
    case ledger::DateOrder::MonthDayYear:
      if (!c.number) return std::nullopt;
      return date_of(year_of(c.text, today), month_of(a), day_of(b));
  }
  return std::nullopt;
}

}  // namespace

int month_of_name(std::string_view word) {
  // Allows for abbreviations written with a full stop, such as "Sept.".
  if (word.ends_with('.')) word.remove_suffix(1);
  const std::string lower = folded(word);
  // Shorter beginnings are ambiguous: "ma" starts both "march" and "may". The length is counted in
  // bytes after folding.
  if (lower.size() < 3) return 0;
  // The first entry that begins with the word wins, so the table's order matters: "jui" finds
  // "juin" and gives 6, and "juil" is needed to reach "juillet". A word longer than the name does
  // not match.
  for (const MonthName& name : kMonthNames) {
    if (name.name.starts_with(lower)) return name.month;
  }
  return 0;
}

std::expected<ledger::Date, std::string> parse_statement_date(std::string_view text,
                                                              ledger::DateOrder order,
                                                              ledger::Date today) {
  const auto parts = date_parts(text);
  if (parts) {
    // Eight digits and a leading four-digit year are unambiguous whatever the order says.
    const bool year_first = (*parts)[0].number && (*parts)[0].text.size() == 4;
    // A leading year overrides the given order, so "2024-03-05" reads the same under all three.
    if (auto date =
            read_in_order(*parts, year_first ? ledger::DateOrder::YearMonthDay : order, today)) {
      return *date;
    }
  }
  return std::unexpected("Unable to read date: " + std::string(trim_blanks(text)));
}

// Returns one bit for each order that gives a date, and 0 for text that is no date. "03/04/2024"
// fits both day first and month first, "05 Mar 2024" only day first, and "2024-03-05" only year
// first, because 2024 is too long for a day or month.
std::uint8_t date_orders_fitting(std::string_view text, ledger::Date today) {
  const auto parts = date_parts(text);
  if (!parts) return 0;
  std::uint8_t fitting = 0;
  for (const auto order : {ledger::DateOrder::YearMonthDay, ledger::DateOrder::DayMonthYear,
                           ledger::DateOrder::MonthDayYear}) {
    if (read_in_order(*parts, order, today)) fitting |= order_bit(order);
  }
  return fitting;
}

}  // namespace quorvale::statements
