/*
 * Fixes how Uuid moves between text and bytes: several spellings are read, but one lowercase
 * hyphenated form is written. The parsing tests send text through parse and then check either the
 * canonical output or the error prefix. Generated ids are checked in their raw bytes and again in
 * their text, and the hash is checked for spread because ids serve as keys in unordered
 * containers.
 */
#include "ledger/uuid.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ledger {
namespace {

constexpr std::string_view kCanonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";

TEST(UuidTest, ReadsEveryStandardForm) {
  static const std::string_view forms[] = {
      "67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67E55044-10B1-426F-9247-BB680E5FE0C8",
      "67e5504410b1426f9247bb680e5fe0c8",
      "67E5504410B1426F9247BB680E5FE0C8",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
      "URN:UUID:67E55044-10b1-426f-9247-bb680e5fe0c8",
  };
  for (std::string_view text : forms) {
    SCOPED_TRACE(text);
    auto id = Uuid::parse(text);
    ASSERT_TRUE(id.has_value()) << id.error();
    EXPECT_EQ(id->to_string(), kCanonical);
  }
}

TEST(UuidTest, RefusesMalformedText) {
  // Braces are accepted around the hyphenated form but not around 32 bare digits, and parentheses
  // are not accepted. Spaces at either end are not trimmed, and a leading plus sign must not pass
  // as part of a number.
  static const std::string_view bad[] = {
      "",
      "67e55044-10b1-426f-9247-bb680e5fe0c",    // one digit short
      "67e55044-10b1-426f-9247-bb680e5fe0c8a",  // one digit long
      "67e5504410b1-426f-9247-bb680e5fe0c8-",   // hyphens misplaced
      "67e55044-10b1-426f-9247_bb680e5fe0c8",
      "g7e55044-10b1-426f-9247-bb680e5fe0c8",
      "67e5504410b1426f9247bb680e5fe0cg",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8)",
      "(67e55044-10b1-426f-9247-bb680e5fe0c8)",
      "{67e5504410b1426f9247bb680e5fe0c8}",
      "urn:uid:67e55044-10b1-426f-9247-bb680e5fe0c8",
      " 67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67e55044-10b1-426f-9247-bb680e5fe0c8 ",
      "+7e55044-10b1-426f-9247-bb680e5fe0c8",
  };
  for (std::string_view text : bad) {
    SCOPED_TRACE(text);
    auto id = Uuid::parse(text);
    ASSERT_FALSE(id.has_value());
    EXPECT_TRUE(id.error().starts_with("invalid UUID: ")) << id.error();
  }
}

TEST(UuidTest, NilIsAnOrdinaryValue) {
  auto nil = Uuid::parse("00000000-0000-0000-0000-000000000000");
  ASSERT_TRUE(nil.has_value());
  EXPECT_TRUE(nil->is_nil());
  // A default-constructed id equals the parsed nil id, so code cannot tell an unset id from one
  // that was read as all zeros.
  EXPECT_EQ(*nil, Uuid{});
  EXPECT_EQ(Uuid{}.to_string(), "00000000-0000-0000-0000-000000000000");
  EXPECT_FALSE(Uuid::parse(kCanonical)->is_nil());
}

TEST(UuidTest, NewIdsAreVersionFourAndDistinct) {
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 10000; ++i) {
    const Uuid id = Uuid::new_v4();
    // The high half of byte 6 holds the version, and the top two bits of byte 8 hold the variant,
    // binary 10.
    ASSERT_EQ(id.bytes()[6] >> 4, 4);
    ASSERT_EQ(id.bytes()[8] >> 6, 0b10);
    const std::string text = id.to_string();
    // Bytes 0 to 5 take twelve digits and two hyphens come before byte 6, so its first digit is at
    // index 14.
    ASSERT_EQ(text[14], '4');
    ASSERT_EQ(Uuid::parse(text), id);
    ASSERT_TRUE(seen.insert(id).second);
  }
}

TEST(UuidTest, HashSpreadsIdsThatDifferInOneByte) {
  // Ids that differ only in their last byte (hand-made test ids) must not share buckets.
  std::unordered_set<std::size_t> hashes;
  // Were 256 ids to fall at random into 1024 buckets, about 227 different ones would be filled, so
  // 200 leaves room for chance. A hash that kept the last byte out of its low ten bits would fill
  // just one.
  for (int i = 0; i < 256; ++i) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = static_cast<std::uint8_t>(i);
    hashes.insert(std::hash<Uuid>{}(Uuid(bytes)) % 1024);
  }
  EXPECT_GT(hashes.size(), 200u);
}

TEST(UuidTest, AppendsToExistingText) {
  std::string out = "id=";
  Uuid::parse(kCanonical)->append_to(out);
  EXPECT_EQ(out, std::string("id=") + std::string(kCanonical));
}

}  // namespace
}  // namespace ledger
