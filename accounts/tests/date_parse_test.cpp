/*
 * Checks parse_date, which reads a date out of a text by a pattern of percent fields and returns
 * either the date or the reason it failed. One table pairs texts and patterns with the ISO form of
 * the date expected, another pairs them with the expected error constant, and a last test feeds in
 * fields that overlap but agree. The rows share no state, so one can be added or moved freely.
 */
#include "ledger/date_parse.hpp"

#include <gtest/gtest.h>

namespace ledger {
namespace {

// Case does not matter in month names, and fields such as time and weekday are read though the
// result holds only a date. Two-digit years turn over between 68 and 69: 68 gives 2068, 69 gives
// 1969. Day 060 is 29 February in 2024 (31 + 29), but 1 March in 2023, where January and February
// make 59.
TEST(DateParseTest, ReadsStatementDates) {
  static const struct {
    std::string_view text, pattern, date;
  } cases[] = {
      {"05/01/2024", "%d/%m/%Y", "2024-01-05"},
      {"5/1/2024", "%d/%m/%Y", "2024-01-05"},
      {"01/05/2024", "%m/%d/%Y", "2024-01-05"},
      {"2024-01-05", "%Y-%m-%d", "2024-01-05"},
      {"2024-01-05", "%F", "2024-01-05"},
      {"01/05/24", "%D", "2024-01-05"},
      {"05.01.68", "%d.%m.%y", "2068-01-05"},
      {"05.01.69", "%d.%m.%y", "1969-01-05"},
      {"05.01.00", "%d.%m.%y", "2000-01-05"},
      {"5 Jan 2024", "%d %b %Y", "2024-01-05"},
      {"5 january 2024", "%d %B %Y", "2024-01-05"},
      {"5 SEPTEMBER 2024", "%e %h %Y", "2024-09-05"},
      {"05-Mar-2024", "%d-%b-%Y", "2024-03-05"},
      {"March 5, 2024", "%B %d, %Y", "2024-03-05"},
      {" 5/01/2024", "%e/%m/%Y", "2024-01-05"},
      {"2024 060", "%Y %j", "2024-02-29"},
      {"2023-060", "%Y-%j", "2023-03-01"},
      {"2024-366", "%Y-%j", "2024-12-31"},
      {"05/01/2024 23:59:60", "%d/%m/%Y %H:%M:%S", "2024-01-05"},
      {"Fri 05/01/2024", "%a %d/%m/%Y", "2024-01-05"},
      {"Friday, 05/01/2024", "%A, %d/%m/%Y", "2024-01-05"},
      {"100% 05/01/2024", "100%% %d/%m/%Y", "2024-01-05"},
      {"05/01/2024", "%d/%m/%Y  ", "2024-01-05"},
      {"05 /\t01/2024  ", "%d / %m/%Y ", "2024-01-05"},
      {"05/01/-0044", "%d/%m/%Y", "-0044-01-05"},
      {"05/01/+10000", "%d/%m/%Y", "+10000-01-05"},
      {"05/01/2024 05/01/2024", "%d/%m/%Y %d/%m/%Y", "2024-01-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with " + std::string(c.pattern));
    auto date = parse_date(c.text, c.pattern);
    // The streamed error is evaluated only when the assertion fails, so it is not asked of a
    // successful result.
    ASSERT_TRUE(date.has_value()) << date.error();
    EXPECT_EQ(date->to_string(), c.date);
  }
}

// Callers can tell the reasons apart, so each row fixes which one wins. "05/01" is too short for a
// pattern with a year but not enough under "%d/%m", which it matches fully. A fourth digit ends an
// unsigned %Y, so the 5 of 20245 is left over and the text is too long. 5 January 2024 was a
// Friday, so "Mon" is in range yet impossible.
TEST(DateParseTest, NamesTheReasonForEachFailure) {
  static const struct {
    std::string_view text, pattern, reason;
  } cases[] = {
      // The input does not have the pattern's shape.
      {"2024-01-05", "%d/%m/%Y", kInvalid},
      {"05-01-2024", "%d/%m/%Y", kInvalid},
      {"aa/01/2024", "%d/%m/%Y", kInvalid},
      {"5 Foo 2024", "%d %b %Y", kInvalid},
      {"Moo 05/01/2024", "%a %d/%m/%Y", kInvalid},
      // The input stops early.
      {"05/01/24", "%d/%m/%y%%", kTooShort},
      {"05/01/2", "%d/%m/%y", kTooShort},
      {"", "%d/%m/%Y", kTooShort},
      {"05/01", "%d/%m/%Y", kTooShort},
      {"05/01/", "%d/%m/%Y", kTooShort},
      {"5 Ja", "%d %b", kTooShort},
      // The input goes on after the pattern.
      {"05/01/2024x", "%d/%m/%Y", kTooLong},
      {"05/01/20245", "%d/%m/%Y", kTooLong},
      {"05/01/2024 10:00", "%d/%m/%Y", kTooLong},
      // A field outside its range, or a date that does not exist.
      {"32/01/2024", "%d/%m/%Y", kOutOfRange},
      {"00/01/2024", "%d/%m/%Y", kOutOfRange},
      {"05/13/2024", "%d/%m/%Y", kOutOfRange},
      {"30/02/2024", "%d/%m/%Y", kOutOfRange},
      {"29/02/2023", "%d/%m/%Y", kOutOfRange},
      {"31/04/2024", "%d/%m/%Y", kOutOfRange},
      {"2023-366", "%Y-%j", kOutOfRange},
      {"2023-000", "%Y-%j", kOutOfRange},
      {"05/01/+300000", "%d/%m/%Y", kOutOfRange},
      {"05/01/2024 24:00", "%d/%m/%Y %H:%M", kOutOfRange},
      // Fields that contradict each other.
      {"2024-060 03/01", "%Y-%j %m/%d", kImpossible},
      {"05/01/2024 06", "%d/%m/%Y %d", kImpossible},
      {"Mon 05/01/2024", "%a %d/%m/%Y", kImpossible},
      {"Feb 05/01/2024", "%b %d/%m/%Y", kImpossible},
      // Too little to name one date.
      {"05/01", "%d/%m", kNotEnough},
      {"01/2024", "%m/%Y", kNotEnough},
      {"05/2024", "%d/%Y", kNotEnough},
      {"060", "%j", kNotEnough},
      // The pattern itself is at fault, whatever the input.
      {"05/01/2024", "%d/%m/%Q", kBadFormat},
      {"05/01/2024", "%d/%m/%Y%", kBadFormat},
      {"", "%", kBadFormat},
      {"x", "%Z", kBadFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with " + std::string(c.pattern));
    auto date = parse_date(c.text, c.pattern);
    ASSERT_FALSE(date.has_value()) << date->to_string();
    // The exact constant is compared, so a refusal for another reason also fails the row.
    EXPECT_EQ(date.error(), c.reason);
  }
}

// Repeated information is refused only when it conflicts: day 060 of 2024 and 02/29 name the same
// day, whereas the failure table pairs 060 with 03/01.
TEST(DateParseTest, AgreeingRepeatedFieldsAreAccepted) {
  EXPECT_EQ(parse_date("2024-060 02/29", "%Y-%j %m/%d")->to_string(), "2024-02-29");
  EXPECT_EQ(parse_date("Jan 05/01/2024", "%b %d/%m/%Y")->to_string(), "2024-01-05");
}

}  // namespace
}  // namespace ledger
