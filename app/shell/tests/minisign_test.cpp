#include "minisign.hpp"

#include <gtest/gtest.h>

#include "base64.hpp"
#include "minisign_test_keys.hpp"

namespace quorvale::shell {
namespace {

using test_support::base64_encode;
using testing::MinisignKeys;
using testing::TempDir;

// Replaces one line of a .minisig text.
std::string with_line(const std::string& signature, std::size_t index, const std::string& line) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; start < signature.size(); ++i) {
    const std::size_t end = signature.find('\n', start);
    out += i == index ? line : signature.substr(start, end - start);
    out += '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string line_of(const std::string& signature, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = signature.find('\n', start) + 1;
  return signature.substr(start, signature.find('\n', start) - start);
}

class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = "#!/bin/sh\necho new release\n" + std::string(4096, 'x');
    testing::write_file(package_file(), package_);
  }
  std::filesystem::path package_file() const { return dir_.path() / "quorvale"; }
  MinisignPublicKey key_of(const MinisignKeys& keys) const {
    auto key = parse_minisign_public_key(keys.public_key_setting());
    EXPECT_TRUE(key) << (key ? "" : key.error());
    return key.value_or(MinisignPublicKey{});
  }

  TempDir dir_;
  std::string package_;
  MinisignKeys keys_{dir_.path(), "release"};
};

TEST_F(Minisign, PublicKeySettingIs152Base64Characters) {
  EXPECT_EQ(keys_.public_key_setting().size(), 152u);
  EXPECT_FALSE(parse_minisign_public_key("not base64"));
  EXPECT_FALSE(parse_minisign_public_key(base64_encode("untrusted comment: x\n")));  // no key line
  EXPECT_FALSE(
      parse_minisign_public_key(base64_encode("untrusted comment: x\nRWQ=\n")));  // short key
}

TEST_F(Minisign, GoodLegacyAndPrehashedSignaturesVerify) {
  const MinisignPublicKey key = key_of(keys_);
  for (bool legacy : {true, false}) {
    const std::string signature = keys_.sign(package_file(), legacy);
    // "Ed" (legacy) and "ED" (prehashed) open the signature line as "RW" and "RU" in Base64.
    EXPECT_TRUE(line_of(signature, 1).starts_with(legacy ? "RW" : "RU")) << signature;
    auto verified = verify_minisign(key, package_, signature);
    EXPECT_TRUE(verified) << (legacy ? "legacy: " : "prehashed: ")
                          << (verified ? "" : verified.error());
  }
}

TEST_F(Minisign, TamperedPackageFails) {
  const MinisignPublicKey key = key_of(keys_);
  std::string tampered = package_;
  tampered[20] ^= 1;
  for (bool legacy : {true, false}) {
    const std::string signature = keys_.sign(package_file(), legacy);
    EXPECT_FALSE(verify_minisign(key, tampered, signature)) << legacy;
    EXPECT_FALSE(verify_minisign(key, package_ + "\n", signature)) << legacy;
  }
}

TEST_F(Minisign, SignatureOfAnotherKeyFails) {
  MinisignKeys other(dir_.path(), "other");
  for (bool legacy : {true, false}) {
    const std::string signature = other.sign(package_file(), legacy);
    auto verified = verify_minisign(key_of(keys_), package_, signature);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), "the package was signed with another key");
  }
}

TEST_F(Minisign, ForgedKeyIdOrAlteredPartsFail) {
  const MinisignPublicKey key = key_of(keys_);
  MinisignKeys other(dir_.path(), "other");
  const std::string good = keys_.sign(package_file(), false);
  const std::string signature_line = *base64_decode(line_of(good, 1));

  // Another key's signature relabelled with our key id must still fail on the signature itself.
  std::string forged = *base64_decode(line_of(other.sign(package_file(), false), 1));
  forged.replace(2, 8, signature_line.substr(2, 8));
  std::string unknown_algorithm = signature_line;
  unknown_algorithm[1] = 'X';

  const std::string cases[] = {
      with_line(good, 1, base64_encode(forged)),
      with_line(good, 1, base64_encode(unknown_algorithm)),
      with_line(good, 2,
                "trusted comment: a different comment"),  // global signature no longer matches
      with_line(good, 3, line_of(keys_.sign(package_file(), false, "other comment"), 3)),
      with_line(good, 0, "a comment without its prefix"),
      good.substr(0, good.find("trusted comment:")),  // global part missing
      "",
  };
  for (const std::string& signature : cases)
    EXPECT_FALSE(verify_minisign(key, package_, signature)) << signature;
}

TEST_F(Minisign, ManifestSignatureIsBase64OfTheSignatureFile) {
  const std::string signature = keys_.sign(package_file(), false);
  auto from_base64 = minisign_signature_text(base64_encode(signature));
  ASSERT_TRUE(from_base64) << from_base64.error();
  EXPECT_EQ(*from_base64, signature);
  EXPECT_EQ(minisign_signature_text(signature).value_or(""), signature);
  EXPECT_FALSE(minisign_signature_text(base64_encode("just some text")));
  EXPECT_FALSE(minisign_signature_text("%%%"));
}

}  // namespace
}  // namespace quorvale::shell
