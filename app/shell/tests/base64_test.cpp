#include "base64.hpp"

#include <gtest/gtest.h>

#include "test_support/base64.hpp"

namespace quorvale::shell {
namespace {

TEST(Base64, DecodesStandardPaddedText) {
  static const struct {
    std::string_view text;
    std::string_view bytes;
  } cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAEC", std::string_view("\x00\x01\x02", 3)},
  };
  for (const auto& c : cases) {
    auto decoded = base64_decode(c.text);
    ASSERT_TRUE(decoded) << c.text << ": " << decoded.error();
    EXPECT_EQ(*decoded, c.bytes) << c.text;
    EXPECT_EQ(test_support::base64_encode(c.bytes), c.text);  // the tests' encoder agrees
  }
}

TEST(Base64, RefusesAnythingButCanonicalStandardText) {
  for (std::string_view text : {
           "Zg",        // no padding
           "Zg=",       // short padding
           "Zm9v!",     // foreign character
           "Zm9-",      // URL-safe alphabet
           "Zm_v",      // URL-safe alphabet
           "Zg==Zg==",  // padding in the middle
           "Z===",      // three padding characters
           "Zh==",      // dropped bits not zero
           "Zm9=",      // dropped bits not zero
           "Zm 9v",     // whitespace
       }) {
    EXPECT_FALSE(base64_decode(text)) << text;
  }
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubsequence) {
  static const struct {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"plain key 12345", "plain key 12345"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\x80z", "a\xef\xbf\xbdz"},              // lone continuation byte
      {"a\xe2\x82z", "a\xef\xbf\xbdz"},          // truncated three-byte sequence: one U+FFFD
      {"a\xe2\x82", "a\xef\xbf\xbd"},            // truncated at the end
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},  // overlong '/'
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // surrogate half
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // above U+10FFFF
      {"\xff", "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.text);
}

}  // namespace
}  // namespace quorvale::shell
