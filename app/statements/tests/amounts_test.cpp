// Statement amounts in every common convention, and which decimal marks read a text.
#include "statements/amounts.hpp"

#include <gtest/gtest.h>

namespace quorvale::statements {
namespace {

using ledger::DecimalMark;

// Each text is read with one decimal mark, and the other mark may then only group thousands:
// "1.234,56" gives 1234.56 with Comma and is refused with Point. A minus, brackets or a trailing
// minus make the value negative, whereas CR and DR leave it positive and are reported in `marked`.
// A sign together with such a mark, as in "-12.00 CR", is refused.
TEST(AmountsTest, EveryCommonConvention) {
  // Some literals are split after a byte escape because a hex escape takes in as many hex digits
  // as follow: "\xA0234" would be one oversized escape, not a no-break space and "234".
  const struct {
    const char* text;
    DecimalMark mark;
    const char* value;  // nullptr: refused
    MarkedDirection marked = MarkedDirection::None;
  } cases[] = {
      {"12.50", DecimalMark::Point, "12.50"},
      {"-3,40", DecimalMark::Comma, "-3.40"},
      {"2950,00", DecimalMark::Comma, "2950.00"},
      {"1.234,56", DecimalMark::Comma, "1234.56"},
      {"1,234.56", DecimalMark::Point, "1234.56"},
      {"1 234,56", DecimalMark::Comma, "1234.56"},
      {"1\xC2\xA0"
       "234,56",
       DecimalMark::Comma, "1234.56"},  // no-break space
      {"1\xE2\x80\xAF"
       "234,56",
       DecimalMark::Comma, "1234.56"},  // narrow no-break space
      {"1'234.56", DecimalMark::Point, "1234.56"},
      {"1\xE2\x80\x99"
       "234.56",
       DecimalMark::Point, "1234.56"},  // ’ as in Swiss exports
      {"12 345 678,9", DecimalMark::Comma, "12345678.9"},
      {"\xC2\xA3"
       "12.00",
       DecimalMark::Point, "12.00"},  // £
      {"- $220.00", DecimalMark::Point, "-220.00"},
      {"-\xE2\x82\xAC"
       "5,00",
       DecimalMark::Comma, "-5.00"},  // -€
      {"5,00 \xE2\x82\xAC", DecimalMark::Comma, "5.00"},
      {"EUR -17,20", DecimalMark::Comma, "-17.20"},
      {"17.20 USD", DecimalMark::Point, "17.20"},
      {"CHF 1'000.00", DecimalMark::Point, "1000.00"},
      {"-250,00 K\xC4\x8D", DecimalMark::Comma, "-250.00"},  // Kč
      {"99,99 z\xC5\x82", DecimalMark::Comma, "99.99"},      // zł
      {" 7.80", DecimalMark::Point, "7.80"},
      {"7.80 ", DecimalMark::Point, "7.80"},
      {"(12.00)", DecimalMark::Point, "-12.00"},
      {"($12.00)", DecimalMark::Point, "-12.00"},
      {"12.00-", DecimalMark::Point, "-12.00"},
      {"+15.00", DecimalMark::Point, "15.00"},
      {"\xE2\x88\x92"
       "4.10",
       DecimalMark::Point, "-4.10"},  // the minus sign
      {"12.00 CR", DecimalMark::Point, "12.00", MarkedDirection::In},
      {"12.00cr", DecimalMark::Point, "12.00", MarkedDirection::In},
      {"DR 45.10", DecimalMark::Point, "45.10", MarkedDirection::Out},
      {".5", DecimalMark::Point, "0.5"},
      {",5", DecimalMark::Comma, "0.5"},
      {"1234567", DecimalMark::Point, "1234567"},
      // Refused: grouping that is no grouping, two signs, no digits, two decimal marks.
      {"12,3,4", DecimalMark::Point, nullptr},
      {"1,23.45", DecimalMark::Point, nullptr},
      {"1.234.5", DecimalMark::Comma, nullptr},
      {"1.2,3", DecimalMark::Point, nullptr},
      {"1,234,56", DecimalMark::Point, nullptr},
      {"1.234,56", DecimalMark::Point, nullptr},
      {"-(12.00)", DecimalMark::Point, nullptr},
      {"-12.00 CR", DecimalMark::Point, nullptr},
      {"CR", DecimalMark::Point, nullptr},
      {"", DecimalMark::Point, nullptr},
      {"-", DecimalMark::Point, nullptr},
      {"$", DecimalMark::Point, nullptr},
      {"Pending", DecimalMark::Point, nullptr},
      {"12 .5", DecimalMark::Point, nullptr},
      {"1e3", DecimalMark::Point, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto amount = parse_amount(c.text, c.mark);
    if (c.value == nullptr) {
      // The streamed value is evaluated only when the assertion fails, which is when an amount
      // exists to print.
      ASSERT_FALSE(amount.has_value()) << amount->value.to_string();
      // The message quotes the text without its outer blanks, so the expectation trims it the same
      // way.
      EXPECT_EQ(amount.error(), "Unable to parse amount: " + std::string(trim_blanks(c.text)));
      continue;
    }
    ASSERT_TRUE(amount.has_value()) << amount.error();
    // Comparing the printed form checks the decimal places too: "12.50" must keep its last zero,
    // and ".5" must come out as "0.5".
    EXPECT_EQ(amount->value.to_string(), c.value);
    EXPECT_EQ(amount->marked, c.marked);
  }
}

// Well-formed text that is too large gets a message of its own, apart from "Unable to parse
// amount", and it quotes the number as written, comma included.
TEST(AmountsTest, TooManyDigitsIsAnErrorNotAWrap) {
  const auto amount = parse_amount("99999999999999999999999999999999,00", DecimalMark::Comma);
  ASSERT_FALSE(amount.has_value());
  EXPECT_EQ(amount.error(), "Amount out of range: 99999999999999999999999999999999,00");
}

// `differ` asks whether the two readings give different values, not merely whether both work. "12"
// fits both marks as the same 12, while "1,234" is 1234 with a point and 1.234 with a comma.
// "1,23" fits only the comma, since a group needs three digits, and "1,234,567" only the point,
// since a number has one decimal mark.
TEST(AmountsTest, WhichDecimalMarksReadATextAndWhetherTheyDisagree) {
  const struct {
    const char* text;
    bool point, comma, differ;
  } cases[] = {
      {"12", true, true, false},        {"1,234", true, true, true},  // 1234 or 1.234
      {"1.234", true, true, true},      {"1,23", false, true, false},
      {"1.23", true, false, false},     {"1.234,56", false, true, false},
      {"1,234.56", true, false, false}, {"1,234,567", true, false, false},
      {"1 234", true, true, false},  // a blank groups in either convention
      {"12,3,4", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const MarkFit fit = decimal_marks_fitting(c.text);
    EXPECT_EQ(fit.point, c.point);
    EXPECT_EQ(fit.comma, c.comma);
    EXPECT_EQ(fit.readings_differ, c.differ);
  }
}

}  // namespace
}  // namespace quorvale::statements
