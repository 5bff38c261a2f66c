#include "uuid_text.hpp"

#include <gtest/gtest.h>

namespace ledger::detail {
namespace {

TEST(UuidTextTest, AgreesWithTheFullParserOnRandomIdsInEitherCase) {
  for (int i = 0; i < 2000; ++i) {
    const Uuid id = Uuid::new_v4();
    std::string text = id.to_string();
    EXPECT_EQ(read_hyphenated_uuid(text), id) << text;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(read_hyphenated_uuid(text), id) << text;
  }
}

TEST(UuidTextTest, RefusesEveryNonDigitInEveryPlace) {
  const std::string good = "0123abcd-ef45-6789-ABCD-EF0123456789";
  ASSERT_TRUE(read_hyphenated_uuid(good).has_value());
  EXPECT_EQ(read_hyphenated_uuid(good)->to_string(), "0123abcd-ef45-6789-abcd-ef0123456789");
  // The bytes just outside each digit range, and some far outside.
  static const char kBad[] = {'/', ':', '@', 'G', '`', 'g', ' ', '-', '\0', '\x7f', '\x80', '\xff'};
  for (std::size_t at = 0; at < good.size(); ++at) {
    if (good[at] == '-') continue;
    for (const char bad : kBad) {
      std::string text = good;
      text[at] = bad;
      EXPECT_FALSE(read_hyphenated_uuid(text).has_value()) << at << " " << int(bad);
    }
  }
  EXPECT_FALSE(read_hyphenated_uuid("0123abcdef456789abcdef0123456789").has_value());
  EXPECT_FALSE(read_hyphenated_uuid("0123abcd-ef45-6789-abcd-ef012345678").has_value());
  EXPECT_FALSE(read_hyphenated_uuid("0123abcd-ef45-6789-abcdef-0123456789").has_value());
}

}  // namespace
}  // namespace ledger::detail
