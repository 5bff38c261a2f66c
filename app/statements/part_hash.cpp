/*
 * Feeds length-prefixed parts into one running libsodium hash state, which the constructor starts
 * and hex() closes, so every add() must come before hex().
 */
#include "statements/part_hash.hpp"

#include <array>
#include <cstdint>

namespace quorvale::statements {

PartHash::PartHash(std::size_t bytes) : bytes_(bytes) {
  crypto_generichash_init(&state_, nullptr, 0, bytes_);
}

void PartHash::add(std::string_view part) {
  // The length goes in as eight bytes ahead of the text, so "ab", "c" and "a", "bc" feed different
  // bytes.
  const auto size = static_cast<std::uint64_t>(part.size());
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(&size), sizeof size);
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(part.data()),
                            part.size());
}

std::string PartHash::hex() {
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state_, hash.data(), bytes_);
  std::array<char, 2 * crypto_generichash_BYTES_MAX + 1> text{};
  sodium_bin2hex(text.data(), text.size(), hash.data(), bytes_);
  return std::string(text.data(), 2 * bytes_);
}

}  // namespace quorvale::statements
