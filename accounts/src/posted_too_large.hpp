// The one wording for sums of posted money that overflow, whichever summary finds them.
#pragma once

#include <string>
#include <string_view>

#include "ledger/error.hpp"

namespace ledger {

inline BooksError posted_too_large(std::string_view what) {
  return BooksError::from_str("The money posted to " + std::string(what) + " is too large to hold");
}

}  // namespace ledger
