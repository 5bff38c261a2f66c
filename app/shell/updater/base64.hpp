// Standard Base64 (RFC 4648 alphabet, padded) decoding for the build-time keys and the update
// signatures, and the lossy UTF-8 reading the analytics key is decoded with.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quorvale::shell {

// Strict: only the standard alphabet, length a multiple of four, padding only at the end,
// unused trailing bits zero. Anything else is an error, never a partial result.
std::expected<std::string, std::string> base64_decode(std::string_view text);

// Valid UTF-8 passes unchanged; each maximal invalid subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quorvale::shell
