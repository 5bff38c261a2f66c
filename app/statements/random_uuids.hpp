// Version 4 identifiers drawn from a pool of random bytes refilled 4 KiB at a time. A statement
// of 100,000 rows needs 200,000 identifiers (3.2 MB of randomness); asking the kernel for all of
// it costs more than the rest of the import, so the pool is a ChaCha20 key stream under a key
// the kernel gives once per generator, the way arc4random works.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ledger/uuid.hpp"

namespace quorvale {

class RandomUuids {
 public:
  RandomUuids() = default;
  RandomUuids(const RandomUuids&) = delete;
  RandomUuids& operator=(const RandomUuids&) = delete;
  ~RandomUuids();

  ledger::Uuid next();

 private:
  bool refill();

  std::array<std::uint8_t, 4096> pool_{};
  std::size_t used_ = pool_.size();
  std::array<std::uint8_t, 32> key_{};
  bool keyed_ = false;
  std::uint64_t block_ = 0;  // the nonce: each refill is a stream never used before
};

}  // namespace quorvale
