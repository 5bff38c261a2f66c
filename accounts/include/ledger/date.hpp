// Calendar dates of the proleptic Gregorian calendar: no time, no time zone.
// Held as a day count so comparison and sorting are one integer compare.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ledger {

class Date {
 public:
  static constexpr int min_year = -262143;
  static constexpr int max_year = 262142;

  constexpr Date() = default;  // 1970-01-01

  // Fails (nullopt-like error) when the date does not exist or is out of range.
  static std::expected<Date, std::string> from_ymd(int year, int month, int day);
  static Date from_days(std::int32_t days_since_epoch);  // caller keeps it in range

  int year() const;
  int month() const;  // 1..12
  int day() const;    // 1..31
  std::int32_t days_since_epoch() const { return days_; }

  // Errors only when the result leaves the supported calendar range.
  std::expected<Date, std::string> add_days(std::int64_t days) const;
  // Shift by calendar months, the day clamped to the target month's end (Jan 31 + 1 = Feb 28/29).
  std::expected<Date, std::string> add_months(std::int64_t months) const;

  // Four-digit zero-padded year (a sign outside 0..9999), two-digit month and day: 2023-01-05.
  std::string to_string() const;
  void append_to(std::string& out) const;

  // The books' own "%Y-%m-%d" reading: year 1-4 digits (or a sign and digits), month and day
  // one or two digits, nothing after the day; the date must exist. "2023-1-5" reads.
  static std::expected<Date, std::string> parse_iso(std::string_view text);

  friend constexpr auto operator<=>(const Date&, const Date&) = default;

 private:
  std::int32_t days_ = 0;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

}  // namespace ledger
