// An unkeyed BLAKE2b digest of a list of text parts, as lowercase hex. Each part is
// hashed with its length, so no two different lists of parts hash alike.
#pragma once

#include <sodium.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvale::statements {

class PartHash {
 public:
  // `bytes` is the digest size: between crypto_generichash_BYTES_MIN and _MAX.
  explicit PartHash(std::size_t bytes);
  void add(std::string_view part);
  // The digest as 2 * bytes hex digits; the hash is finished by it.
  std::string hex();

 private:
  crypto_generichash_state state_{};
  std::size_t bytes_;
};

}  // namespace quorvale::statements
