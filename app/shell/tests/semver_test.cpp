/*
 * Checks parse_semver and the ordering and equality of SemVer; valid versions go through a helper
 * that reports a failed parse, while malformed ones go straight to parse_semver.
 */
#include "semver.hpp"

#include <gtest/gtest.h>

namespace quorvale::shell {
namespace {

SemVer v(std::string_view text) {
  auto parsed = parse_semver(text);
  EXPECT_TRUE(parsed) << text << ": " << (parsed ? "" : parsed.error());
  // After a failed parse the default value lets the calling test run on.
  return parsed.value_or(SemVer{});
}

TEST(SemVer, OrdersByPrecedence) {
  // Each version is lower than the next.
  static const std::string_view ascending[] = {
      "0.0.9",      "0.1.0-alpha",  "0.1.0-alpha.1", "0.1.0-alpha.beta",
      "0.1.0-beta", "0.1.0-beta.2", "0.1.0-beta.11", "0.1.0-rc.1",
      "0.1.0",      "0.1.1-0",      "0.1.1",         "0.2.0",
      "0.10.0",     "1.0.0-1",      "1.0.0-a",       "1.0.0",
      "2.0.0",      "10.0.0",
  };
  // Compares neighbours, so 18 versions give 17 pairs; beta.2 before beta.11 holds only if numeric
  // parts compare as numbers, not text.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(v(ascending[i + 1]), v(ascending[i])) << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(SemVer, BuildMetadataAndTagPrefixDoNotCount) {
  EXPECT_EQ(v("0.1.0-alpha+build.7"), v("0.1.0-alpha"));
  EXPECT_EQ(v("v1.2.3"), v("1.2.3"));
  const SemVer parsed = v("1.22.333-rc.1");
  EXPECT_EQ(parsed.major, 1u);
  EXPECT_EQ(parsed.minor, 22u);
  EXPECT_EQ(parsed.patch, 333u);
  EXPECT_EQ(parsed.pre_release, (std::vector<std::string>{"rc", "1"}));
}

TEST(SemVer, RefusesMalformedVersions) {
  for (std::string_view text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
        "1.2.3+", "1.2.3-a$", " 1.2.3", "1.2.3 ", "-1.2.3", "99999999999999999999.0.0"}) {
    // The last entry has the right shape, but its major number exceeds 64 bits: overflow must be
    // an error, not wrap.
    EXPECT_FALSE(parse_semver(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace quorvale::shell
