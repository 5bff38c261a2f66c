// Statement dates: the separators, month names and timestamps banks write, the day and month
// order a text allows, and two-digit years placed around today.
#include "statements/statement_dates.hpp"

#include <gtest/gtest.h>

namespace quorvale::statements {
namespace {

using ledger::DateOrder;

// Drives the statement date parser, the check of which orders a text allows, and the month name
// lookup through tables of texts and expected answers. The current date is fixed at 17 December
// 2026 and handed to the first two, so that two-digit years give the same result whenever the
// tests run. The three tests share nothing else, and month names are looked up without a date.
ledger::Date today() { return *ledger::Date::from_ymd(2026, 12, 17); }

TEST(StatementDatesTest, DatesInEveryStyle) {
  const struct {
    const char* text;
    DateOrder order;
    const char* date;  // nullptr: refused
  } cases[] = {
      {"2024-03-05", DateOrder::YearMonthDay, "2024-03-05"},
      {"2024/03/05", DateOrder::YearMonthDay, "2024-03-05"},
      {"2024.03.05.", DateOrder::YearMonthDay, "2024-03-05"},
      {"20240305", DateOrder::DayMonthYear, "2024-03-05"},    // compact: always year first
      {"2024-03-05", DateOrder::DayMonthYear, "2024-03-05"},  // a leading year decides
      {"05.03.2024", DateOrder::DayMonthYear, "2024-03-05"},
      {"05.03.24", DateOrder::DayMonthYear, "2024-03-05"},
      {"5/3/2024", DateOrder::DayMonthYear, "2024-03-05"},
      {"03/05/2024", DateOrder::MonthDayYear, "2024-03-05"},
      {"05 Mar 24", DateOrder::DayMonthYear, "2024-03-05"},
      {"05-Mar-2024", DateOrder::DayMonthYear, "2024-03-05"},
      {"5 March 2024", DateOrder::DayMonthYear, "2024-03-05"},
      {"Mar 5, 2024", DateOrder::MonthDayYear, "2024-03-05"},
      {"2024-Mar-05", DateOrder::YearMonthDay, "2024-03-05"},
      {"05. M\xC3\xA4rz 2024", DateOrder::DayMonthYear, "2024-03-05"},
      {"05 f\xC3\xA9vr. 2024", DateOrder::DayMonthYear, "2024-02-05"},
      {"05 juil. 2024", DateOrder::DayMonthYear, "2024-07-05"},
      {"05 juin 2024", DateOrder::DayMonthYear, "2024-06-05"},
      {"05-ene-2024", DateOrder::DayMonthYear, "2024-01-05"},
      {"05 dic 2024", DateOrder::DayMonthYear, "2024-12-05"},
      {"05 mrt 2024", DateOrder::DayMonthYear, "2024-03-05"},
      {"05 OKT 2024", DateOrder::DayMonthYear, "2024-10-05"},
      {"05 out 2024", DateOrder::DayMonthYear, "2024-10-05"},
      {"05 maj 2024", DateOrder::DayMonthYear, "2024-05-05"},
      {"05 Sept. 2024", DateOrder::DayMonthYear, "2024-09-05"},
      // Timestamps are taken at the calendar date they show, whatever their zone.
      {"2024-03-05T23:30:00+02:00", DateOrder::YearMonthDay, "2024-03-05"},
      {"2024-03-05T00:10:00Z", DateOrder::YearMonthDay, "2024-03-05"},
      {"2024-03-05 10:22:01", DateOrder::YearMonthDay, "2024-03-05"},
      {"05.03.2024 9:05", DateOrder::DayMonthYear, "2024-03-05"},
      // Two-digit years: 79 years back to 20 ahead of 2026.
      {"01/01/46", DateOrder::DayMonthYear, "2046-01-01"},
      {"01/01/47", DateOrder::DayMonthYear, "1947-01-01"},
      {"01/01/00", DateOrder::DayMonthYear, "2000-01-01"},
      {"01/01/99", DateOrder::DayMonthYear, "1999-01-01"},
      // Refused.
      {"31.02.2024", DateOrder::DayMonthYear, nullptr},
      {"13/05/2024", DateOrder::MonthDayYear, nullptr},
      {"05 Mar 2024", DateOrder::MonthDayYear, nullptr},
      {"2024-03", DateOrder::YearMonthDay, nullptr},
      {"5/3/124", DateOrder::DayMonthYear, nullptr},
      {"Pending", DateOrder::DayMonthYear, nullptr},
      {"Closing balance", DateOrder::DayMonthYear, nullptr},
      {"05.03.2024 extra", DateOrder::DayMonthYear, nullptr},
      {"", DateOrder::DayMonthYear, nullptr},
  };
  // The trace adds the row's text to a failure, since every row fails on the same few lines below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // With 2026 as the current year, 46 is read as 2046, exactly 20 years ahead, while 47 would be
    // 21 ahead and so becomes 1947.
    const auto date = parse_statement_date(c.text, c.order, today());
    if (c.date == nullptr) {
      // The streamed date is only evaluated when the assertion fails, that is when there is a date
      // to print.
      ASSERT_FALSE(date.has_value()) << date->to_string();
      // Searching backwards from position 0 can only match at the very start, so this checks the
      // prefix and leaves the rest of the message open.
      EXPECT_EQ(date.error().rfind("Unable to read date: ", 0), 0U);
      continue;
    }
    // A fatal assertion, because the next line dereferences the result; it also ends the test, so
    // rows after a failing one are not tried.
    ASSERT_TRUE(date.has_value()) << date.error();
    EXPECT_EQ(date->to_string(), c.date);
  }
}

TEST(StatementDatesTest, TheOrdersATextAllows) {
  // Each order has a bit of its own, so a set of orders can be written with | and compared as one
  // number.
  constexpr auto ymd = order_bit(DateOrder::YearMonthDay);
  constexpr auto dmy = order_bit(DateOrder::DayMonthYear);
  constexpr auto mdy = order_bit(DateOrder::MonthDayYear);
  const struct {
    const char* text;
    // Zero means that the text fits no order at all.
    std::uint8_t orders;
  } cases[] = {
      {"10/02/2018", dmy | mdy},  // 10 February or October 2: the other rows decide
      {"13/02/2018", dmy},
      {"02/13/2018", mdy},
      {"02/02/2018", dmy | mdy},
      {"2018-02-10", ymd},
      {"10 Feb 2018", dmy},
      {"Feb 10 2018", mdy},
      {"Total", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The whole set is compared, so an order too many fails just as a missing one does. 13/02/2018
    // leaves only day first, as there is no month 13, while 02/02/2018 keeps both orders although
    // they give the same date.
    EXPECT_EQ(date_orders_fitting(c.text, today()), c.orders);
  }
}

TEST(StatementDatesTest, MonthNamesAndTheirShortForms) {
  const struct {
    // Accented letters are spelled as UTF-8 bytes. A literal is split where the next letter is
    // also a hex digit, or the escape would swallow it.
    const char* word;
    // From 1 to 12, or 0 when the word names no month.
    int month;
  } cases[] = {
      {"Jan", 1},
      {"janv.", 1},
      {"Gennaio", 1},
      {"ene", 1},
      {"J\xC3\xA4n", 1},
      {"FEB", 2},
      {"fev", 2},
      {"M\xC3\xA4r", 3},
      {"mrt", 3},
      {"Apr", 4},
      {"avr", 4},
      {"abr", 4},
      {"May", 5},
      {"Mai", 5},
      {"mei", 5},
      {"mag", 5},
      {"Jun", 6},
      {"juin", 6},
      {"giu", 6},
      {"juil", 7},
      {"lug", 7},
      {"ago", 8},
      {"ao\xC3\xBBt", 8},
      {"set", 9},
      {"okt", 10},
      {"ott", 10},
      {"dez", 12},
      {"D\xC3\xA9"
       "c.",
       12},
      {"des", 12},
      {"Ju", 0},
      {"Junk", 0},
      {"Total", 0},
      {"Marzipan", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Case and a closing dot do not matter, but a matching start is not enough: "Ju" could be June
    // or July, and "Marzipan" merely begins like a month.
    EXPECT_EQ(month_of_name(c.word), c.month);
  }
}

}  // namespace
}  // namespace quorvale::statements
