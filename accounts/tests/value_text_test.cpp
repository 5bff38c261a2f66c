/*
 * Checks the narrow readers for ids, dates and amounts against the full parsers. A narrow reader
 * takes one plain form, and whatever it returns must equal the full parser's result. No value does
 * not mean the text is invalid: an id without hyphens is refused here although Uuid::parse reads
 * it.
 */
#include "value_text.hpp"

#include <gtest/gtest.h>

#include "test_support/same_decimal.hpp"

namespace ledger::detail {
namespace {

TEST(ValueTextTest, AgreesWithTheFullParserOnRandomIdsInEitherCase) {
  for (int i = 0; i < 2000; ++i) {
    const Uuid id = Uuid::new_v4();
    std::string text = id.to_string();
    EXPECT_EQ(read_hyphenated_uuid(text), id) << text;
    // The cast to unsigned char matters because std::toupper is undefined for negative values
    // other than EOF. Hyphens pass through unchanged.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(read_hyphenated_uuid(text), id) << text;
  }
}

TEST(ValueTextTest, RefusesEveryNonDigitInEveryPlace) {
  const std::string good = "0123abcd-ef45-6789-ABCD-EF0123456789";
  ASSERT_TRUE(read_hyphenated_uuid(good).has_value());
  EXPECT_EQ(read_hyphenated_uuid(good)->to_string(), "0123abcd-ef45-6789-abcd-ef0123456789");
  // The bytes just outside each digit range, and some far outside.
  static const char kBad[] = {'/', ':', '@', 'G', '`', 'g', ' ', '-', '\0', '\x7f', '\x80', '\xff'};
  for (std::size_t at = 0; at < good.size(); ++at) {
    // Hyphen places are skipped because the bad bytes include a hyphen, which would leave the text
    // valid there. The other 32 places are each tried with all 12 bytes.
    if (good[at] == '-') continue;
    for (const char bad : kBad) {
      std::string text = good;
      text[at] = bad;
      EXPECT_FALSE(read_hyphenated_uuid(text).has_value()) << at << " " << int(bad);
    }
  }
  // The first text has no hyphens and the second is one digit short. The third has the right
  // length of 36 but a hyphen two places late, so a length check alone would let it through.
  EXPECT_FALSE(read_hyphenated_uuid("0123abcdef456789abcdef0123456789").has_value());
  EXPECT_FALSE(read_hyphenated_uuid("0123abcd-ef45-6789-abcd-ef012345678").has_value());
  EXPECT_FALSE(read_hyphenated_uuid("0123abcd-ef45-6789-abcdef-0123456789").has_value());
}

TEST(ValueTextTest, PlainDatesAndAmountsReadAsTheFullParsersDo) {
  static const std::string_view kDates[] = {"2023-01-05", "0000-01-01", "9999-12-31", "2024-02-29"};
  for (const auto text : kDates) {
    EXPECT_EQ(read_plain_date(text), Date::parse_iso(text).value()) << text;
  }
  // Other forms and impossible days are left to the full parser.
  static const std::string_view kNotPlainDates[] = {"2023-1-05",  "2023-02-30", "+2023-01-05",
                                                    "2023-01-0a", "2023/01/05", "2023-01-051"};
  for (const auto text : kNotPlainDates) EXPECT_FALSE(read_plain_date(text).has_value()) << text;

  // These reach the edges of a 64-bit integer: without its point, the last one has the digits
  // 9223372036854775807, the largest signed value. The refused list below goes one digit further,
  // to twenty.
  static const std::string_view kAmounts[] = {"0",
                                              "-0",
                                              "10.50",
                                              "-0.01",
                                              "1234567890123456789",
                                              "0.000000000000000001",
                                              "-922337203685477580.7"};
  for (const auto text : kAmounts) {
    const auto plain = read_plain_amount(text);
    ASSERT_TRUE(plain.has_value()) << text;
    EXPECT_TRUE(test_support::same_decimal(*plain, Decimal::parse(text).value())) << text;
    // The printed text must agree as well as the value.
    EXPECT_EQ(plain->to_string(), Decimal::parse(text)->to_string());
  }
  static const std::string_view kNotPlainAmounts[] = {
      "", "-", "+5", ".5", "5.", "1e3", "1.2.3", "12345678901234567890", "1 2", "0x10"};
  for (const auto text : kNotPlainAmounts) {
    EXPECT_FALSE(read_plain_amount(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace ledger::detail
