/*
 * Turns free text into forms that compare equal despite case and spacing. payee_key() also
 * discards punctuation and words with digits, and same_payee() works on its results, not on raw
 * descriptions. folded_text() stands apart and keeps digits and punctuation.
 */
#include "statements/payee_key.hpp"

#include <cctype>

namespace quorvale::statements {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// std::tolower is undefined for a negative char, hence the cast.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Bytes of UTF-8 letters beyond ASCII are kept as they are; ASCII punctuation splits words.
bool is_word_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u);
}

// The blank after the prefix keeps the match on a word boundary: "corner" begins "corner cafe" but
// not "cornerstone".
bool starts_with_words(std::string_view longer, std::string_view shorter) {
  return longer.starts_with(shorter) &&
         (longer.size() == shorter.size() || longer[shorter.size()] == ' ');
}

}  // namespace

std::string payee_key(std::string_view description) {
  std::string key;
  std::size_t i = 0;
  while (i < description.size()) {
    if (!is_word_byte(description[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    // Joining marks count only after a digit and before another: "7-11" is one dropped word, while
    // "a-1" splits and leaves "a".
    bool digit = false;
    // A word runs over letters and digits; joining marks inside it ("7-11", "02/05") keep
    // the digits' word whole so none of it survives.
    while (end < description.size() &&
           (is_word_byte(description[end]) ||
            (digit && std::string_view("/.-,:'").find(description[end]) != std::string_view::npos &&
             end + 1 < description.size() &&
             std::isdigit(static_cast<unsigned char>(description[end + 1]))))) {
      digit = digit || std::isdigit(static_cast<unsigned char>(description[end]));
      ++end;
    }
    if (!digit) {
      if (!key.empty()) key += ' ';
      for (std::size_t j = i; j < end; ++j) key += lower(description[j]);
    }
    i = end;
  }
  return key;
}

bool same_payee(std::string_view a_key, std::string_view b_key) {
  if (a_key.empty() || b_key.empty()) return false;
  return a_key.size() >= b_key.size() ? starts_with_words(a_key, b_key)
                                      : starts_with_words(b_key, a_key);
}

std::string folded_text(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (is_blank(c)) {
      // Only noted here, so that blanks at the start or end never reach the result.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += lower(c);
  }
  return out;
}

}  // namespace quorvale::statements
