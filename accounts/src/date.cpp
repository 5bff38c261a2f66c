// Civil dates as day counts. Conversion uses Howard Hinnant's days_from_civil and
// civil_from_days, which are exact over the whole proleptic Gregorian calendar.
#include "ledger/date.hpp"

#include <charconv>

namespace ledger {
namespace {

// Plain year, month and day triple passed between the two conversions. The year is 64-bit so month
// and day arithmetic can run past the supported range before it is checked.
struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Counts years from March, so the leap day falls at the end of a year and month lengths need no
// leap test. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 - 719468 is 0.
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Floor division, as plain division truncates towards zero. Year -1 must give era -1 and yoe
  // 399; era 0 would make yoe wrap as unsigned.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);                 // [0, 399]
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);                    // [0, 146096]
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day closing yoe 3: 1459 /
  // 365 is 3, where 1460 / 365 would already give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365]
  // Inverts the month formula of days_from_civil: doy 30 gives 152 / 153 = 0 (March), doy 31 gives
  // 157 / 153 = 1 (April).
  const unsigned mp = (5 * doy + 2) / 153;                       // [0, 11]
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;               // [1, 31]
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;                  // [1, 12]
  // January and February close the March-based year, so they belong to the next civil year.
  return {y + (m <= 2), m, d};
}

constexpr std::int64_t kMinDays = days_from_civil(Date::min_year, 1, 1);
constexpr std::int64_t kMaxDays = days_from_civil(Date::max_year, 12, 31);

std::string out_of_range() { return "date out of range"; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One to `max_digits` digits starting at text[i]; advances i.
bool read_number(std::string_view text, std::size_t& i, int max_digits, std::int64_t& value) {
  const std::size_t start = i;
  value = 0;
  // Digits beyond the limit stay unread, so the caller's next separator or end check rejects them.
  while (i < text.size() && is_digit(text[i]) && static_cast<int>(i - start) < max_digits) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return i > start;
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked; callers test it first.
int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

std::expected<Date, std::string> Date::from_ymd(int year, int month, int day) {
  if (year < min_year || year > max_year) return std::unexpected(out_of_range());
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
    return std::unexpected("invalid date " + std::to_string(year) + "-" + std::to_string(month) +
                           "-" + std::to_string(day));
  return from_days(static_cast<std::int32_t>(
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))));
}

// Stores the count without a range check, so callers must validate it beforehand.
Date Date::from_days(std::int32_t days_since_epoch) {
  Date d;
  d.days_ = days_since_epoch;
  return d;
}

// Each accessor repeats the whole conversion; code needing several parts calls civil_from_days
// once instead.
int Date::year() const { return static_cast<int>(civil_from_days(days_).year); }
int Date::month() const { return static_cast<int>(civil_from_days(days_).month); }
int Date::day() const { return static_cast<int>(civil_from_days(days_).day); }

std::expected<Date, std::string> Date::add_days(std::int64_t days) const {
  // Both bounds are checked before adding so a huge argument cannot overflow.
  if (days > kMaxDays - days_ || days < kMinDays - days_) return std::unexpected(out_of_range());
  return from_days(static_cast<std::int32_t>(days_ + days));
}

// Keeps the day where possible, else uses the last day of the target month: 2024-01-31 plus one
// month is 2024-02-29. Going back one month then gives 2024-01-29, not the starting date.
std::expected<Date, std::string> Date::add_months(std::int64_t months) const {
  const Civil c = civil_from_days(days_);
  // A shift longer than the whole range must leave it, and refusing it here keeps the sum below
  // from overflowing.
  constexpr std::int64_t kSpan = std::int64_t{max_year - min_year + 1} * 12;
  if (months > kSpan || months < -kSpan) return std::unexpected(out_of_range());
  // Months counted from year 0 so the carry into the year is one floor division.
  const std::int64_t index = c.year * 12 + (c.month - 1) + months;
  // Index -1 gives (-1 - 11) / 12 = -1 and month 12, December of year -1.
  const std::int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
  const int month = static_cast<int>(index - year * 12) + 1;
  if (year < min_year || year > max_year) return std::unexpected(out_of_range());
  const int last = days_in_month(static_cast<int>(year), month);
  const int day = static_cast<int>(c.day) < last ? static_cast<int>(c.day) : last;
  return from_ymd(static_cast<int>(year), month, day);
}

void Date::append_to(std::string& out) const {
  const Civil c = civil_from_days(days_);
  char buffer[24];
  char* p = buffer;
  std::int64_t year = c.year;
  if (year < 0) {
    *p++ = '-';
    // The sign is already written, so padding goes between it and the digits: -5 becomes "-0005".
    year = -year;
  } else if (year > 9999) {
    *p++ = '+';
  }
  if (year < 1000) *p++ = '0';
  if (year < 100) *p++ = '0';
  if (year < 10) *p++ = '0';
  p = std::to_chars(p, buffer + sizeof buffer, year).ptr;
  *p++ = '-';
  *p++ = static_cast<char>('0' + c.month / 10);
  *p++ = static_cast<char>('0' + c.month % 10);
  *p++ = '-';
  *p++ = static_cast<char>('0' + c.day / 10);
  *p++ = static_cast<char>('0' + c.day % 10);
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

std::string Date::to_string() const {
  std::string out;
  append_to(out);
  return out;
}

std::expected<Date, std::string> Date::parse_iso(std::string_view text) {
  const auto invalid = [&] { return std::unexpected("invalid date `" + std::string(text) + "`"); };
  std::size_t i = 0;
  bool negative = false;
  int year_digits = 4;
  // Only a signed year may exceed four digits, matching what append_to writes.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
    year_digits = 6;  // enough for the whole supported range, little enough not to overflow
  }
  std::int64_t year = 0, month = 0, day = 0;
  if (!read_number(text, i, year_digits, year)) return invalid();
  if (i >= text.size() || text[i] != '-') return invalid();
  ++i;
  if (!read_number(text, i, 2, month)) return invalid();
  if (i >= text.size() || text[i] != '-') return invalid();
  ++i;
  if (!read_number(text, i, 2, day)) return invalid();
  if (i != text.size()) return invalid();
  if (negative) year = -year;
  // Checked before the year is narrowed to int below.
  if (year < min_year || year > max_year) return std::unexpected(out_of_range());
  if (month < 1 || month > 12 || day < 1 ||
      day > days_in_month(static_cast<int>(year), static_cast<int>(month)))
    return invalid();
  return from_days(static_cast<std::int32_t>(
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))));
}

}  // namespace ledger
