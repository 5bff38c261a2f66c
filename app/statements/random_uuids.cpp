#include "statements/random_uuids.hpp"

#include <sodium.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace quorvale {

namespace {

bool fill_from_kernel(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::getrandom(out + done, size - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

RandomUuids::~RandomUuids() {
  sodium_memzero(key_.data(), key_.size());
  sodium_memzero(pool_.data(), pool_.size());
}

bool RandomUuids::refill() {
  if (!keyed_) {
    // sodium_init picks the vector ChaCha20 code for this processor (once per process; later
    // calls return at once); -1 means the library is unusable.
    if (sodium_init() < 0 || !fill_from_kernel(key_.data(), key_.size())) return false;
    keyed_ = true;
  }
  std::array<std::uint8_t, crypto_stream_chacha20_NONCEBYTES> nonce{};
  static_assert(sizeof block_ == crypto_stream_chacha20_NONCEBYTES);
  for (std::size_t i = 0; i < nonce.size(); ++i) {
    nonce[i] = static_cast<std::uint8_t>(block_ >> (8 * i));
  }
  ++block_;
  return crypto_stream_chacha20(pool_.data(), pool_.size(), nonce.data(), key_.data()) == 0;
}

ledger::Uuid RandomUuids::next() {
  if (used_ + 16 > pool_.size()) {
    // Without the pool, the ledger's own generator (with its fallbacks) is used each time.
    if (!refill()) return ledger::Uuid::new_v4();
    used_ = 0;
  }
  std::array<std::uint8_t, 16> bytes;
  std::memcpy(bytes.data(), pool_.data() + used_, bytes.size());
  // Each drawn byte is used once; the used part of the pool is cleared.
  std::memset(pool_.data() + used_, 0, bytes.size());
  used_ += 16;
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return ledger::Uuid(bytes);
}

}  // namespace quorvale
