/*
 * Reads minisign keys and signatures and checks data against them with libsodium. One function
 * produces the key, another normalises the signature to plain text, and the verifier takes both
 * results. The decoded key line and signature line share a layout: two algorithm bytes, an
 * eight-byte key id, then the key or signature. Verification needs two valid signatures, one over
 * the data and one over the first signature joined with the trusted comment.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "base64.hpp"

namespace quorvale::shell {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kSignatureSize = crypto_sign_BYTES;  // 64

// Returns views into `text`, which must outlive them. A final newline adds no empty line, so
// "a\nb\n" gives two lines, but a blank line in between is kept.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Drops the carriage return of CRLF files; left in place, it would break the Base64 lines and
    // change the signed comment.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Only the signature's pointer is passed on, so callers must make sure it holds 64 bytes first.
bool ed25519_verifies(std::string_view signature, std::string_view message,
                      const MinisignPublicKey& public_key) {
  return crypto_sign_verify_detached(bytes(signature), bytes(message), message.size(),
                                     public_key.key.data()) == 0;
}

}  // namespace

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(
    std::string_view base64_pub_file) {
  auto file = base64_decode(base64_pub_file);
  if (!file) return std::unexpected("the update public key is not Base64: " + file.error());
  const auto lines = lines_of(*file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted))
    return std::unexpected("the update public key is not a minisign public key file");
  auto key_line = base64_decode(lines[1]);
  // The exact size of 42 bytes is what allows the fixed copies below: the id from offset 2 and the
  // key from offset 10.
  if (!key_line || key_line->size() != 2 + 8 + 32 || !key_line->starts_with("Ed"))
    return std::unexpected("the update public key's key line is not an Ed25519 minisign key");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), key_line->data() + 2, key.key_id.size());
  std::memcpy(key.key.data(), key_line->data() + 10, key.key.size());
  return key;
}

std::expected<std::string, std::string> minisign_signature_text(
    std::string_view manifest_signature) {
  if (manifest_signature.starts_with(kUntrusted)) return std::string(manifest_signature);
  // base64_decode refuses whitespace, so a trailing newline would fail a good signature. Breaks
  // inside the text are still refused.
  while (!manifest_signature.empty() &&
         std::isspace(static_cast<unsigned char>(manifest_signature.back())))
    manifest_signature.remove_suffix(1);
  auto text = base64_decode(manifest_signature);
  if (!text || !text->starts_with(kUntrusted))
    return std::unexpected("the update signature is not a minisign signature");
  return std::move(*text);
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& public_key,
                                                 std::string_view data,
                                                 std::string_view signature_text) {
  // sodium_init may be called again and returns 1 when it has already run, so only a negative
  // result is a failure.
  if (sodium_init() < 0) return std::unexpected("the signature library could not start");
  const auto lines = lines_of(signature_text);
  // Four lines are needed: untrusted comment, signature, trusted comment, global signature. Lines
  // after them are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return std::unexpected("the signature file is malformed");

  auto line = base64_decode(lines[1]);
  // 74 bytes in all, which the fixed cuts below rely on.
  if (!line || line->size() != 2 + 8 + kSignatureSize)
    return std::unexpected("the signature line is malformed");
  const std::string_view algorithm = std::string_view(*line).substr(0, 2);
  const std::string_view key_id = std::string_view(*line).substr(2, 8);
  const std::string_view signature = std::string_view(*line).substr(10);
  // The id only tells which key was used, so this gives a clearer message for a wrong key. The
  // proof lies in the signature checks that follow.
  if (std::memcmp(key_id.data(), public_key.key_id.data(), public_key.key_id.size()) != 0)
    return std::unexpected("the package was signed with another key");

  // The two markers differ only in the case of the second letter: "Ed" signs the data itself, "ED"
  // its 64-byte hash.
  if (algorithm == "Ed") {
    if (!ed25519_verifies(signature, data, public_key))
      return std::unexpected("the package's signature does not verify");
  } else if (algorithm == "ED") {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};  // BLAKE2b-512
    crypto_generichash(hash.data(), hash.size(), bytes(data), data.size(), nullptr, 0);
    const std::string_view digest(reinterpret_cast<const char*>(hash.data()), hash.size());
    if (!ed25519_verifies(signature, digest, public_key))
      return std::unexpected("the package's signature does not verify");
  } else {
    return std::unexpected("the signature uses an unknown algorithm");
  }

  // The global signature binds the trusted comment to the file signature.
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != kSignatureSize)
    return std::unexpected("the global signature is malformed");
  // Holds the 64 raw signature bytes, without the algorithm and key id, then the comment without
  // its prefix. A 20-character comment gives 84 bytes; another order or a kept prefix would make
  // genuine files fail.
  std::string signed_part(signature);
  signed_part.append(lines[2].substr(kTrusted.size()));
  if (!ed25519_verifies(*global, signed_part, public_key))
    return std::unexpected("the signature's trusted comment does not verify");
  return {};
}

}  // namespace quorvale::shell
