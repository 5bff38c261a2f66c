// Verification of minisign signatures (Ed25519) for update packages: both the legacy form,
// which signs the file's bytes, and the prehashed form, which signs its BLAKE2b-512 hash.
// Anything that does not verify completely, trusted comment included, is refused.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quorvale::shell {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The public key as the build carries it: Base64 of the .pub file's two lines (the untrusted
// comment and the key line).
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(
    std::string_view base64_pub_file);

// The signature as an update manifest gives it: Base64 of the .minisig file's text; the plain
// text itself is accepted too. Returns the .minisig text.
std::expected<std::string, std::string> minisign_signature_text(
    std::string_view manifest_signature);

// Verifies `data` against the .minisig text: key id, file signature and global signature.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& public_key,
                                                 std::string_view data,
                                                 std::string_view signature_text);

}  // namespace quorvale::shell
