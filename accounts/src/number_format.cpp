#include "ledger/number_format.hpp"

#include <cstddef>

namespace ledger {

namespace {

// Length in bytes of the UTF-8 sequence starting with `lead`, or 0 for a byte no sequence
// starts with.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Characters an amount is written with: a currency made of them would make "12,50" or
// "1 234" read two ways.
bool reserved_ascii(unsigned char c) {
  return c < 0x20 || c == 0x7F || (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' ||
         c == '.' || c == ',' || c == '\'';
}

}  // namespace

std::optional<std::string> currency_problem(std::string_view currency) {
  if (currency.empty()) return "The currency is empty; leave it out instead";
  std::size_t characters = 0;
  for (std::size_t i = 0; i < currency.size();) {
    const auto lead = static_cast<unsigned char>(currency[i]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || i + length > currency.size()) return "The currency is not valid UTF-8";
    for (std::size_t k = 1; k < length; ++k) {
      if (!continuation(static_cast<unsigned char>(currency[i + k])))
        return "The currency is not valid UTF-8";
    }
    if (length == 1 && reserved_ascii(lead)) {
      return "The currency cannot hold digits, blanks, signs or the marks . , '";
    }
    // No-break spaces (U+00A0, U+202F) group digits in some formats.
    const std::string_view character = currency.substr(i, length);
    if (character == "\u00A0" || character == "\u202F") {
      return "The currency cannot hold digits, blanks, signs or the marks . , '";
    }
    i += length;
    ++characters;
  }
  if (characters > kCurrencyMaxCharacters) {
    return "The currency is longer than " + std::to_string(kCurrencyMaxCharacters) + " characters";
  }
  return std::nullopt;
}

}  // namespace ledger
