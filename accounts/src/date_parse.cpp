// Reads a date with a strftime-style pattern. The pattern is checked whole before any input is
// read, so a bad pattern is reported the same way whatever the input. Fields are collected
// first and turned into a date at the end, which is where missing, impossible and conflicting
// fields are told apart.
#include "ledger/date_parse.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace ledger {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kWeekdays = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(text[i]) != word[i]) return false;
  return true;
}

// Conversions this parser knows; composite ones expand into these.
bool is_supported(char c) {
  switch (c) {
    case 'd':
    case 'e':
    case 'm':
    case 'Y':
    case 'y':
    case 'j':
    case 'b':
    case 'B':
    case 'h':
    case 'a':
    case 'A':
    case 'H':
    case 'M':
    case 'S':
    case 'F':
    case 'D':
    case 'n':
    case 't':
    case '%': return true;
    default: return false;
  }
}

bool pattern_ok(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 >= pattern.size() || !is_supported(pattern[i + 1])) return false;
    ++i;
  }
  return true;
}

using Reason = std::string_view;

struct Fields {
  std::optional<std::int64_t> year, month, day, yday, weekday;

  // A field given twice must agree with itself.
  std::optional<Reason> set(std::optional<std::int64_t>& field, std::int64_t value) {
    if (field && *field != value) return kImpossible;
    field = value;
    return std::nullopt;
  }
};

class Reader {
 public:
  Reader(std::string_view input) : in_(input) {}

  std::optional<Reason> run(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char c = pattern[i];
      std::optional<Reason> failure;
      if (is_space(c)) {
        skip_spaces();
      } else if (c != '%') {
        failure = literal(c);
      } else {
        failure = conversion(pattern[++i]);
      }
      if (failure) return failure;
    }
    if (pos_ < in_.size()) return kTooLong;
    return std::nullopt;
  }

  const Fields& fields() const { return fields_; }

 private:
  void skip_spaces() {
    while (pos_ < in_.size() && is_space(in_[pos_])) ++pos_;
  }

  std::optional<Reason> literal(char c) {
    if (pos_ >= in_.size()) return kTooShort;
    if (in_[pos_] != c) return kInvalid;
    ++pos_;
    return std::nullopt;
  }

  // min_digits..max_digits digits, the value within [low, high].
  std::optional<Reason> number(int min_digits, int max_digits, std::int64_t low, std::int64_t high,
                               std::int64_t& value) {
    if (pos_ >= in_.size()) return kTooShort;
    const std::size_t start = pos_;
    value = 0;
    while (pos_ < in_.size() && is_digit(in_[pos_]) &&
           static_cast<int>(pos_ - start) < max_digits) {
      value = value * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    const int count = static_cast<int>(pos_ - start);
    if (count < min_digits) return pos_ < in_.size() ? kInvalid : kTooShort;
    if (value < low || value > high) return kOutOfRange;
    return std::nullopt;
  }

  std::optional<Reason> number_into(int min_digits, int max_digits, std::int64_t low,
                                    std::int64_t high, std::optional<std::int64_t>& field) {
    std::int64_t value = 0;
    if (auto failure = number(min_digits, max_digits, low, high, value)) return failure;
    return fields_.set(field, value);
  }

  // Four digits, or a sign and up to nine (beyond the calendar range, caught when resolving).
  std::optional<Reason> year() {
    if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) {
      const bool negative = in_[pos_] == '-';
      ++pos_;
      std::int64_t value = 0;
      if (auto failure = number(1, 9, 0, 999'999'999, value)) return failure;
      if (pos_ < in_.size() && is_digit(in_[pos_])) return kOutOfRange;
      return fields_.set(fields_.year, negative ? -value : value);
    }
    return number_into(1, 4, 0, 9999, fields_.year);
  }

  // Two digits: 69-99 are the 1900s, 00-68 the 2000s.
  std::optional<Reason> short_year() {
    std::int64_t value = 0;
    if (auto failure = number(2, 2, 0, 99, value)) return failure;
    return fields_.set(fields_.year, value < 69 ? 2000 + value : 1900 + value);
  }

  // Full name first so "March" is not read as "Mar" followed by "ch".
  template <std::size_t N>
  std::optional<Reason> name(const std::array<std::string_view, N>& names,
                             std::optional<std::int64_t>& field, std::int64_t first) {
    if (pos_ >= in_.size()) return kTooShort;
    const std::string_view rest = in_.substr(pos_);
    for (std::size_t i = 0; i < N; ++i) {
      for (std::size_t length : {names[i].size(), std::size_t{3}}) {
        if (starts_with_nocase(rest, names[i].substr(0, length))) {
          pos_ += length;
          return fields_.set(field, static_cast<std::int64_t>(i) + first);
        }
      }
    }
    // Input that stops inside a name ran out early; anything else is not a name.
    for (const std::string_view full : names)
      if (rest.size() < full.size() && starts_with_nocase(rest, full.substr(0, rest.size())))
        return kTooShort;
    return kInvalid;
  }

  std::optional<Reason> sequence(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const auto failure = pattern[i] == '%' ? conversion(pattern[++i]) : literal(pattern[i]);
      if (failure) return failure;
    }
    return std::nullopt;
  }

  std::optional<Reason> conversion(char c) {
    std::int64_t ignored = 0;
    switch (c) {
      case 'd': return number_into(1, 2, 1, 31, fields_.day);
      case 'e':
        while (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        return number_into(1, 2, 1, 31, fields_.day);
      case 'm': return number_into(1, 2, 1, 12, fields_.month);
      case 'Y': return year();
      case 'y': return short_year();
      case 'j': return number_into(1, 3, 1, 366, fields_.yday);
      case 'b':
      case 'B':
      case 'h': return name(kMonths, fields_.month, 1);
      case 'a':
      case 'A': return name(kWeekdays, fields_.weekday, 0);
      case 'H': return number(1, 2, 0, 23, ignored);
      case 'M': return number(1, 2, 0, 59, ignored);
      case 'S': return number(1, 2, 0, 60, ignored);
      case 'F': return sequence("%Y-%m-%d");
      case 'D': return sequence("%m/%d/%y");
      case 'n':
      case 't': skip_spaces(); return std::nullopt;
      default:  // '%'
        return literal('%');
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  Fields fields_;
};

std::expected<Date, std::string> resolve(const Fields& f) {
  const auto fail = [](Reason reason) { return std::unexpected(std::string(reason)); };
  if (!f.year || (!f.yday && (!f.month || !f.day))) return fail(kNotEnough);
  if (*f.year < Date::min_year || *f.year > Date::max_year) return fail(kOutOfRange);
  const int year = static_cast<int>(*f.year);

  Date date;
  if (f.yday) {
    if (*f.yday > (is_leap_year(year) ? 366 : 365)) return fail(kOutOfRange);
    const Date first = *Date::from_ymd(year, 1, 1);
    date = Date::from_days(first.days_since_epoch() + static_cast<std::int32_t>(*f.yday) - 1);
    if ((f.month && *f.month != date.month()) || (f.day && *f.day != date.day()))
      return fail(kImpossible);
  } else {
    auto built = Date::from_ymd(year, static_cast<int>(*f.month), static_cast<int>(*f.day));
    if (!built) return fail(kOutOfRange);
    date = *built;
  }
  if (f.weekday) {
    // 1970-01-01 was a Thursday (weekday 4 counting from Sunday).
    const std::int64_t weekday = ((date.days_since_epoch() + 4) % 7 + 7) % 7;
    if (weekday != *f.weekday) return fail(kImpossible);
  }
  return date;
}

// Statements hold one date a row, nearly always "dd/mm/yyyy" under the default pattern. Text
// of exactly that shape with the day and month in range gives the same fields the general
// reader would collect, so those are resolved directly; anything else takes the general way.
std::optional<Fields> day_month_year_digits(std::string_view text, std::string_view pattern) {
  if (pattern != "%d/%m/%Y" || text.size() != 10 || text[2] != '/' || text[5] != '/') {
    return std::nullopt;
  }
  for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!is_digit(text[i])) return std::nullopt;
  }
  const auto digit = [&](std::size_t i) { return std::int64_t{text[i] - '0'}; };
  const std::int64_t day = digit(0) * 10 + digit(1);
  const std::int64_t month = digit(3) * 10 + digit(4);
  if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  Fields fields;
  fields.day = day;
  fields.month = month;
  fields.year = digit(6) * 1000 + digit(7) * 100 + digit(8) * 10 + digit(9);
  return fields;
}

}  // namespace

std::expected<Date, std::string> parse_date(std::string_view text, std::string_view pattern) {
  if (const auto fields = day_month_year_digits(text, pattern)) return resolve(*fields);
  if (!pattern_ok(pattern)) return std::unexpected(std::string(kBadFormat));
  Reader reader(text);
  if (auto failure = reader.run(pattern)) return std::unexpected(std::string(*failure));
  return resolve(reader.fields());
}

}  // namespace ledger
