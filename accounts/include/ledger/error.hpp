// The ledger's error value: one text, the message shown to the user.
#pragma once

#include <string>

namespace ledger {

struct BooksError {
  std::string error;

  static BooksError from_str(std::string text) { return BooksError{std::move(text)}; }
  friend bool operator==(const BooksError&, const BooksError&) = default;
};

}  // namespace ledger
