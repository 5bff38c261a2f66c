/*
 * Checks the Date type: its day count from 1970-01-01, leap years, text form, parsing, and shifts
 * by days and months. Dates are built through ymd, and most results are compared as text, so
 * to_string underlies many of the checks. Parsing and formatting are tested against each other as
 * well as against fixed strings. The last test covers both ends of the calendar, where a shift has
 * to be refused and not wrap.
 */
#include "ledger/date.hpp"

#include <gtest/gtest.h>

namespace ledger {
namespace {

// Builds a date the test takes to be valid. It uses EXPECT because ASSERT cannot return from a
// function with a result; a bad date is recorded as a failure and the test goes on with the
// default, 1970-01-01.
Date ymd(int y, int m, int d) {
  auto date = Date::from_ymd(y, m, d);
  EXPECT_TRUE(date.has_value()) << y << "-" << m << "-" << d;
  return date.value_or(Date{});
}

TEST(DateTest, CountsDaysFromTheEpoch) {
  EXPECT_EQ(Date{}.to_string(), "1970-01-01");
  EXPECT_EQ(ymd(1970, 1, 1).days_since_epoch(), 0);
  // Thirty years of 365 days make 10950, the seven leap days from 1972 to 1996 bring that to
  // 10957, and January and February 2000 add 31 + 29, giving 11017.
  EXPECT_EQ(ymd(2000, 3, 1).days_since_epoch(), 11017);
  EXPECT_EQ(ymd(1969, 12, 31).days_since_epoch(), -1);
  EXPECT_LT(ymd(2023, 12, 31), ymd(2024, 1, 1));
}

// The Gregorian rule runs backwards through year 0, which exists here and is a leap year. The
// negative rows matter because a remainder in C++ takes the sign of the dividend: -4 is leap, -100
// is not, as it divides by 100 but not by 400.
TEST(DateTest, KnowsLeapYears) {
  static const struct {
    int year;
    bool leap;
  } cases[] = {{2024, true}, {2023, false}, {1900, false}, {2000, true},
               {0, true},    {-1, false},   {-4, true},    {-100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(is_leap_year(c.year), c.leap);
    EXPECT_EQ(days_in_month(c.year, 2), c.leap ? 29 : 28);
    EXPECT_EQ(Date::from_ymd(c.year, 2, 29).has_value(), c.leap);
  }
  EXPECT_EQ(days_in_month(2023, 4), 30);
  EXPECT_EQ(days_in_month(2023, 12), 31);
}

TEST(DateTest, RoundTripsEveryDayAcrossCenturies) {
  // Walking day by day checks both conversions agree, including 1900 and 2000.
  Date d = ymd(1899, 12, 1);
  // A separate calendar kept by hand, relying only on days_in_month, so that a mistake in the day
  // count conversion cannot hide itself. The 73730 steps end in October 2101, so the walk also
  // passes 2100, which has no 29 February.
  int year = 1899, month = 12, day = 1;
  for (int i = 0; i < 365 * 202; ++i) {
    ASSERT_EQ(d.year(), year);
    ASSERT_EQ(d.month(), month);
    ASSERT_EQ(d.day(), day);
    d = *d.add_days(1);
    if (++day > days_in_month(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

// Years 0 to 9999 are padded to four digits without a sign; beyond that a plus or minus is
// written. The sign is what lets parse_iso accept more than four digits, so each text is read back
// and has to give the same date.
TEST(DateTest, FormatsYearsOutsideFourDigitsWithASign) {
  static const struct {
    int y, m, d;
    std::string_view text;
  } cases[] = {
      {2023, 1, 5, "2023-01-05"},
      {999, 12, 31, "0999-12-31"},
      {1, 1, 1, "0001-01-01"},
      {0, 2, 29, "0000-02-29"},
      {-1, 12, 31, "-0001-12-31"},
      {-12345, 6, 7, "-12345-06-07"},
      {9999, 12, 31, "9999-12-31"},
      {10000, 1, 1, "+10000-01-01"},
      {Date::max_year, 12, 31, "+262142-12-31"},
      {Date::min_year, 1, 1, "-262143-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Date date = ymd(c.y, c.m, c.d);
    EXPECT_EQ(date.to_string(), c.text);
    auto back = Date::parse_iso(c.text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, date);
  }
  std::string out = "on ";
  ymd(2024, 2, 29).append_to(out);
  EXPECT_EQ(out, "on 2024-02-29");
}

// Short fields are accepted, but a month or day has at most two digits and nothing may surround
// the date. A short year is taken literally: 23 is year 23, not 2023. The last rows lie just past
// the supported years, or have a year too large for a 32-bit integer.
TEST(DateTest, ParsesTheBooksDateForm) {
  static const struct {
    std::string_view text;
    std::string_view reads_as;  // empty: refused
  } cases[] = {
      {"2023-01-05", "2023-01-05"},
      {"2023-1-5", "2023-01-05"},
      {"2023-2-3", "2023-02-03"},
      {"23-01-05", "0023-01-05"},
      {"0-1-1", "0000-01-01"},
      {"+10000-01-01", "+10000-01-01"},
      {"-0001-12-31", "-0001-12-31"},
      {"+2023-01-05", "2023-01-05"},
      {"2024-02-29", "2024-02-29"},
      {"2023-02-30", ""},
      {"2023-02-29", ""},
      {"2023-13-01", ""},
      {"2023-00-10", ""},
      {"2023-01-00", ""},
      {"2023-04-31", ""},
      {"2023-01-05 ", ""},
      {" 2023-01-05", ""},
      {"2023-01-05T00:00", ""},
      {"2023-001-05", ""},
      {"2023-01-005", ""},
      {"12023-01-05", ""},  // five digits need a sign
      {"2023/01/05", ""},
      {"2023-01", ""},
      {"2023--01-05", ""},
      {"", ""},
      {"null", ""},
      {"+262143-01-01", ""},
      {"-262144-12-31", ""},
      {"+9999999999-01-01", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto date = Date::parse_iso(c.text);
    if (c.reads_as.empty()) {
      ASSERT_FALSE(date.has_value());
      // A refusal has to carry some text; its wording is left open here.
      EXPECT_FALSE(date.error().empty());
    } else {
      ASSERT_TRUE(date.has_value()) << date.error();
      EXPECT_EQ(date->to_string(), c.reads_as);
    }
  }
}

// The day is kept where the target month has it, and otherwise becomes that month's last day.
// Going 15 months back from 2023-05-31 lands in February 2022 and gives the 28th. Crossing a year
// backwards needs care with month numbers: January of year 1 minus one month is December of year
// 0.
TEST(DateTest, ShiftsByMonthsClampingToTheMonthEnd) {
  static const struct {
    Date from;
    std::int64_t months;
    std::string_view to;
  } cases[] = {
      {ymd(2023, 1, 31), 1, "2023-02-28"},  {ymd(2024, 1, 31), 1, "2024-02-29"},
      {ymd(2023, 3, 31), 1, "2023-04-30"},  {ymd(2023, 1, 15), 1, "2023-02-15"},
      {ymd(2024, 2, 29), 12, "2025-02-28"}, {ymd(2024, 2, 29), 48, "2028-02-29"},
      {ymd(2023, 12, 15), 1, "2024-01-15"}, {ymd(2023, 1, 15), -1, "2022-12-15"},
      {ymd(2023, 3, 31), -1, "2023-02-28"}, {ymd(2023, 5, 31), -15, "2022-02-28"},
      {ymd(1, 1, 31), -1, "0000-12-31"},    {ymd(0, 3, 31), -1, "0000-02-29"},
      {ymd(2023, 6, 30), 0, "2023-06-30"},  {ymd(2000, 1, 31), 1200, "2100-01-31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.to_string() + " + " + std::to_string(c.months));
    auto shifted = c.from.add_months(c.months);
    ASSERT_TRUE(shifted.has_value());
    EXPECT_EQ(shifted->to_string(), c.to);
  }
}

TEST(DateTest, AddsDaysAcrossMonthsAndYears) {
  EXPECT_EQ(ymd(2023, 12, 31).add_days(1)->to_string(), "2024-01-01");
  EXPECT_EQ(ymd(2024, 2, 28).add_days(1)->to_string(), "2024-02-29");
  EXPECT_EQ(ymd(2024, 3, 1).add_days(-1)->to_string(), "2024-02-29");
  EXPECT_EQ(ymd(2023, 3, 1).add_days(14)->to_string(), "2023-03-15");
}

TEST(DateTest, RefusesToLeaveTheCalendarRange) {
  const Date last = ymd(Date::max_year, 12, 31);
  const Date first = ymd(Date::min_year, 1, 1);
  EXPECT_TRUE(last.add_days(0).has_value());
  EXPECT_FALSE(last.add_days(1).has_value());
  EXPECT_FALSE(first.add_days(-1).has_value());
  // The first day's count is already negative, so adding INT64_MIN to it does not fit in 64 bits.
  // The refusal has to come without relying on that sum; INT64_MAX on the last day is the mirror
  // case.
  EXPECT_FALSE(first.add_days(INT64_MIN).has_value());
  EXPECT_FALSE(last.add_days(INT64_MAX).has_value());
  // The whole span in one step is still allowed, so the limit lies on the resulting date and not
  // on the size of the shift.
  EXPECT_EQ(first.add_days(last.days_since_epoch() - first.days_since_epoch()), last);

  EXPECT_FALSE(last.add_months(1).has_value());
  EXPECT_FALSE(first.add_months(-1).has_value());
  // Here the month total fits in 64 bits, but the year it gives is far too large for an int.
  // Narrowing it before the range check could turn it into a year that looks valid.
  EXPECT_FALSE(first.add_months(INT64_MAX).has_value());
  EXPECT_FALSE(last.add_months(INT64_MIN).has_value());
  // The last supported month is still reachable, and the 30th stays the 30th: clamping lowers a
  // day and does not move it to the month's end.
  EXPECT_EQ(ymd(Date::max_year, 11, 30).add_months(1)->to_string(), "+262142-12-30");

  EXPECT_FALSE(Date::from_ymd(Date::max_year + 1, 1, 1).has_value());
  EXPECT_FALSE(Date::from_ymd(Date::min_year - 1, 12, 31).has_value());
  EXPECT_FALSE(Date::from_ymd(2023, 0, 1).has_value());
  EXPECT_FALSE(Date::from_ymd(2023, 1, 32).has_value());
}

}  // namespace
}  // namespace ledger
