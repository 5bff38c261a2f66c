// Version 4 identifiers drawn from a pool of kernel randomness refilled 4 KiB at a time. A
// statement of 100,000 rows needs 200,000 identifiers; one system call for each would cost
// more than reading the whole statement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ledger/uuid.hpp"

namespace quorvale {

class RandomUuids {
 public:
  ledger::Uuid next();

 private:
  std::array<std::uint8_t, 4096> pool_{};
  std::size_t used_ = pool_.size();
};

}  // namespace quorvale
