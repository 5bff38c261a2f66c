/*
 * Checks Decimal, an exact number made of a sign, a 96-bit whole mantissa and a scale of 0 to 28
 * decimal places. Tables drive parsing, formatting, addition, subtraction, division by a count and
 * comparison, with D turning their text into values. Results are mostly compared as text, because
 * == ignores the scale and would miss a lost trailing zero. Many rows sit at the largest mantissa,
 * where a result either fits exactly or is reported as an overflow.
 */
#include "ledger/decimal.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support/same_decimal.hpp"

namespace ledger {
namespace {

// For operands known to be valid. A text that does not parse is recorded as a failure and replaced
// by the default value, so the calling test goes on and may fail again further down.
Decimal D(std::string_view text) {
  auto d = Decimal::parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal{});
}

// 2^96 - 1, the largest mantissa.
constexpr std::string_view kMax = "79228162514264337593543950335";

// Digits after the point set the scale, and an exponent then shifts it: 1.5e-3 has scale 1 + 3 = 4
// and prints 0.0015, while -2.50e1 has 2 - 1 = 1 and prints -25.0. A scale that would fall below
// zero is made up in the mantissa, so 1.5e3 becomes 1500 with scale 0.
TEST(DecimalTest, ParsesAndFormatsKeepingScale) {
  static const struct {
    std::string_view text;
    std::string_view formatted;
    int scale;
  } cases[] = {
      {"0", "0", 0},
      {"10.50", "10.50", 2},
      {"-0.5", "-0.5", 1},
      {"0.05", "0.05", 2},
      {".5", "0.5", 1},
      {"5.", "5", 0},
      {"+7", "7", 0},
      {"-0.00", "0.00", 2},  // zero is never negative
      {"-0", "0", 0},
      {"007.10", "7.10", 2},
      {"1.5e3", "1500", 0},
      {"1.5E3", "1500", 0},
      {"1.5e-3", "0.0015", 4},
      {"-2.50e1", "-25.0", 1},
      {"1e+2", "100", 0},
      {"0e5", "0", 0},
      {kMax, kMax, 0},
      {"-79228162514264337593543950335", "-79228162514264337593543950335", 0},
      {"7.9228162514264337593543950335", "7.9228162514264337593543950335", 28},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001", 28},
      {"18446744073709551616", "18446744073709551616", 0},  // just past 64 bits
      {"1e-28", "0.0000000000000000000000000001", 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = Decimal::parse(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->to_string(), c.formatted);
    EXPECT_EQ(d->scale(), c.scale);
  }
}

// Invalid means the text is no number at all; Overflow means it is one that cannot be held. 8e28
// is above the limit of about 7.92e28, and 1e-29 needs 29 places, which is refused and not rounded
// to zero. An exponent too long for any integer type still counts as Overflow.
TEST(DecimalTest, RefusesWhatIsNotANumberOrDoesNotFit) {
  static const struct {
    std::string_view text;
    DecimalError error;
  } cases[] = {
      {"", DecimalError::Invalid},
      {"-", DecimalError::Invalid},
      {".", DecimalError::Invalid},
      {"1.2.3", DecimalError::Invalid},
      {"1,000", DecimalError::Invalid},
      {" 1", DecimalError::Invalid},
      {"1 ", DecimalError::Invalid},
      {"--1", DecimalError::Invalid},
      {"abc", DecimalError::Invalid},
      {"1e", DecimalError::Invalid},
      {"e5", DecimalError::Invalid},
      {"1e5.0", DecimalError::Invalid},
      {"nan", DecimalError::Invalid},
      {"79228162514264337593543950336", DecimalError::Overflow},  // 2^96
      {"100000000000000000000000000000000000000000", DecimalError::Overflow},
      {"0.00000000000000000000000000001", DecimalError::Overflow},  // 29 places
      {"8e28", DecimalError::Overflow},
      {"1e-29", DecimalError::Overflow},
      {"1e99999999999999999999", DecimalError::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = Decimal::parse(c.text);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error(), c.error);
  }
}

// An exponent is accepted by parse but not by parse_plain, which otherwise keeps the digits and
// scale as written.
TEST(DecimalTest, PlainParsingRefusesScientificNotation) {
  EXPECT_EQ(Decimal::parse_plain("1.5e3").error(), DecimalError::Invalid);
  EXPECT_EQ(Decimal::parse_plain("12.345")->to_string(), "12.345");
}

TEST(DecimalTest, AppendsToExistingText) {
  std::string out = "amount=";
  D("-12.30").append_to(out);
  EXPECT_EQ(out, "amount=-12.30");
}

// The result takes the larger scale of the two operands even when the digits cancel: 1.00 - 1 is
// 0.00, and 0 + 0.000 is 0.000.
TEST(DecimalTest, AddsAndSubtractsExactlyCarryingTheLargerScale) {
  static const struct {
    std::string_view a, b, sum, difference;
  } cases[] = {
      {"10.5", "100.00", "110.50", "-89.50"},
      {"0.1", "0.2", "0.3", "-0.1"},
      {"-0.5", "0.5", "0.0", "-1.0"},
      {"5", "-7.25", "-2.25", "12.25"},
      {"-3", "-4", "-7", "1"},
      {"1.00", "1", "2.00", "0.00"},
      {"0", "0.000", "0.000", "0.000"},
      {"79228162514264337593543950334", "1", kMax, "79228162514264337593543950333"},
      {"-79228162514264337593543950335", "79228162514264337593543950335", "0",
       "-158456325028528675187087900670"},  // the difference is refused below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + std::string(c.b));
    auto sum = add(D(c.a), D(c.b));
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(sum->to_string(), c.sum);
    auto difference = sub(D(c.a), D(c.b));
    // The length of the expected text marks a refusal. The largest mantissa has 29 digits, so a
    // new row whose difference is written with more than 29 characters, sign and point included,
    // is expected to overflow.
    if (c.difference.size() > kMax.size()) {
      EXPECT_EQ(difference.error(), DecimalError::Overflow);
    } else {
      ASSERT_TRUE(difference.has_value());
      EXPECT_EQ(difference->to_string(), c.difference);
    }
  }
}

// The scale argument is a minimum, so 12 / 12 at scale 2 gives 1.00. Only an exact half goes to
// the even digit; 66.666... is past the half and rounds to 66.67, with the same size for the
// negative amount. Division by zero is refused like any other failure.
TEST(DecimalTest, DividesByACountRoundingHalfToEven) {
  static const struct {
    std::string_view a;
    std::uint32_t divisor;
    std::uint8_t scale;
    std::string_view quotient;  // empty: refused
  } cases[] = {
      {"100.00", 3, 2, "33.33"}, {"200.00", 3, 2, "66.67"}, {"-200.00", 3, 2, "-66.67"},
      {"0.05", 2, 2, "0.02"},                              // 0.025: the even neighbour
      {"0.07", 2, 2, "0.04"},                              // 0.035: the even neighbour
      {"1.005", 1, 2, "1.005"},                            // never fewer digits than the amount has
      {"12", 12, 2, "1.00"},     {"-0.01", 3, 2, "0.00"},  // zero is never negative
      {kMax, 1, 0, kMax},        {kMax, 1, 1, ""},         // raising the scale does not fit
      {"5", 0, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::to_string(c.divisor));
    auto quotient = divide(D(c.a), c.divisor, c.scale);
    if (c.quotient.empty()) {
      EXPECT_FALSE(quotient.has_value());
    } else {
      ASSERT_TRUE(quotient.has_value());
      EXPECT_EQ(quotient->to_string(), c.quotient);
    }
  }
}

// Both operands fit in each row, but the result does not: 4e28 twice is 8e28, above about 7.92e28.
// In the last row scale 1 turns the first operand into 79228162514264337593543950340, already 5
// over the limit before the 1 is added. The sum is refused and not rounded to fewer places.
TEST(DecimalTest, ReportsOverflowInsteadOfWrapping) {
  static const struct {
    std::string_view a, b;
    bool subtract;
  } cases[] = {
      {kMax, "1", false},
      {kMax, "-1", true},
      {"-79228162514264337593543950335", "1", true},
      {"40000000000000000000000000000", "40000000000000000000000000000", false},
      // Carrying the larger scale needs 10^28 x 8: the result cannot be held exactly.
      {"8", "0.0000000000000000000000000001", false},
      {"7922816251426433759354395034", "0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + (c.subtract ? " - " : " + ") + std::string(c.b));
    auto result = c.subtract ? sub(D(c.a), D(c.b)) : add(D(c.a), D(c.b));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), DecimalError::Overflow);
  }
  // Just inside the range the same shapes succeed, even where one operand alone would not fit
  // at the larger scale (8 is 8 x 10^28 there).
  EXPECT_EQ(add(D("7"), D("0.0000000000000000000000000001"))->to_string(),
            "7.0000000000000000000000000001");
  // At scale 28 the 8 becomes 8e28, too large for 96 bits, while the half is 5e27 and the result
  // 7.5e28 fits. The overflow check therefore belongs on the result, and the aligned operand needs
  // wider arithmetic.
  const Decimal half = D("0.5000000000000000000000000000");
  // Both ways to the same value are tried, with the oversized operand first and then second.
  for (const auto& result : {sub(D("8"), half), add(half.negated(), D("8"))}) {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->to_string(), "7.5000000000000000000000000000");
  }
}

// Comparing has no overflow to report, so it has to work for any pair of scales. In the last row,
// bringing the first value to the other's scale of 24 multiplies a 26-digit number by 10^24, which
// is beyond even 128 bits. The row with two equal mantissas shows that the scale has to count.
TEST(DecimalTest, ComparesNumericallyAcrossScales) {
  static const struct {
    std::string_view a, b;
    int order;  // sign of a - b
  } cases[] = {
      {"1.50", "1.5", 0},
      {"0", "-0.000", 0},
      {"1", "1.0000000000000000000000000000", 0},
      {"1", "0.9999999999999999999999999999", 1},
      {"-1", "-0.9999999999999999999999999999", -1},
      {"10", "9.99", 1},
      {"-10", "9.99", -1},
      {"-10", "-9.99", -1},
      {"0.001", "0", 1},
      {"-0.001", "0", -1},
      {kMax, "7.9228162514264337593543950335", 1},
      {"0.0000000000000000000000000001", kMax, -1},
      {"79228162514264337593543950", "79228.162514264337593543950335", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    const Decimal a = D(c.a), b = D(c.b);
    const auto expected = c.order < 0   ? std::strong_ordering::less
                          : c.order > 0 ? std::strong_ordering::greater
                                        : std::strong_ordering::equal;
    EXPECT_EQ(a <=> b, expected);
    // Comparing 0 with an ordering turns it round, less becoming greater, so this checks that
    // swapping the operands gives the opposite answer.
    EXPECT_EQ(b <=> a, 0 <=> expected);
    // Equality is checked beside the ordering because the two have to agree, also when the scales
    // differ.
    EXPECT_EQ(a == b, c.order == 0);
  }
}

// 10.50 and 10.5 are equal as numbers, but same_decimal tells them apart by scale. It accepts
// -0.00 and 0.00 as the same because parsing has already dropped the sign of zero.
TEST(DecimalTest, EqualityIgnoresTheScaleThatParsingKeeps) {
  EXPECT_EQ(D("10.50"), D("10.5"));
  EXPECT_FALSE(test_support::same_decimal(D("10.50"), D("10.5")));
  EXPECT_TRUE(test_support::same_decimal(D("-0.00"), D("0.00")));
}

// Changing the sign of 0.00 has to leave it non-negative with both places kept, or it would print
// as -0.00.
TEST(DecimalTest, AbsAndNegatedKeepScaleAndNeverMakeNegativeZero) {
  EXPECT_EQ(D("-4.50").abs().to_string(), "4.50");
  EXPECT_EQ(D("4.50").negated().to_string(), "-4.50");
  EXPECT_EQ(D("-4.50").negated().to_string(), "4.50");
  EXPECT_FALSE(D("0.00").negated().is_negative());
  EXPECT_EQ(D("0.00").negated().to_string(), "0.00");
}

// The mantissa comes as three 32-bit words with the lowest last: 1050 there with scale 2 is 10.50,
// and all bits set in the three gives the maximum. The sign flag is ignored for zero, and scale 29
// is refused even with a mantissa of 1.
TEST(DecimalTest, BuildsFromParts) {
  EXPECT_EQ(Decimal::from_parts(false, 0xffffffff, 0xffffffff, 0xffffffff, 0)->to_string(), kMax);
  EXPECT_EQ(Decimal::from_parts(true, 0, 0, 1050, 2)->to_string(), "-10.50");
  EXPECT_FALSE(Decimal::from_parts(true, 0, 0, 0, 3)->is_negative());
  EXPECT_EQ(Decimal::from_parts(false, 0, 0, 1, 29).error(), DecimalError::Overflow);
}

}  // namespace
}  // namespace ledger
