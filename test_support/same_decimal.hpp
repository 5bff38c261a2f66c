// Whether two amounts are the same digits, sign and scale: 10.50 equals 10.5 as a number but is
// not the same text. Tests and the amount fuzzer check exact round trips with it.
#pragma once

#include "ledger/decimal.hpp"

namespace test_support {

inline bool same_decimal(const ledger::Decimal& a, const ledger::Decimal& b) {
  return a.hi() == b.hi() && a.mid() == b.mid() && a.lo() == b.lo() && a.scale() == b.scale() &&
         a.is_negative() == b.is_negative();
}

}  // namespace test_support
