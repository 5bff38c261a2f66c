/*
 * Turns one amount as a bank prints it into an exact decimal and a direction, or into an error
 * that quotes the text. parse_amount has strip_marks peel signs, parentheses, CR/DR and currency
 * from both ends into a Parts, splits the rest at the decimal mark, lets read_whole_part drop the
 * group separators, and hands the bare digits to ledger::Decimal::parse_plain; the sign is put
 * back last. decimal_marks_fitting runs that whole path once for each mark to show which readings
 * a text allows. No state is kept between calls.
 */
#include "statements/amounts.hpp"

#include <array>
#include <cctype>

namespace quorvale::statements {

namespace {

// Blanks banks put in numbers and around them: no-break space, narrow no-break space, thin space.
constexpr std::array<std::string_view, 3> kWideBlanks = {"\xC2\xA0", "\xE2\x80\xAF",
                                                         "\xE2\x80\x89"};

// Returns the blank itself because callers must step over all its bytes: two for the no-break
// space, three for the others. An empty view means no match.
std::string_view leading_wide_blank(std::string_view text) {
  for (const std::string_view blank : kWideBlanks) {
    if (text.starts_with(blank)) return blank;
  }
  return {};
}

std::string_view trailing_wide_blank(std::string_view text) {
  for (const std::string_view blank : kWideBlanks) {
    if (text.ends_with(blank)) return blank;
  }
  return {};
}

// Currency signs and the short local names written beside amounts; three capital letters
// (an ISO code) are recognised apart from these.
constexpr std::array<std::string_view, 26> kCurrencyMarks = {"US$",
                                                             "A$",
                                                             "C$",
                                                             "NZ$",
                                                             "HK$",
                                                             "R$",
                                                             "$",
                                                             "\xC2\xA3",
                                                             "\xE2\x82\xAC",
                                                             "\xC2\xA5",
                                                             "\xE2\x82\xB9",
                                                             "\xE2\x82\xBD",
                                                             "\xE2\x82\xBA",
                                                             "\xE2\x82\xA9",
                                                             "\xE2\x82\xAA",
                                                             "K\xC4\x8D",  // Kč
                                                             "z\xC5\x82",  // zł
                                                             "Ft",
                                                             "kr.",
                                                             "kr",
                                                             "Kr",
                                                             "Fr.",
                                                             "lei",
                                                             "Rs.",
                                                             "Rs",
                                                             "\xE2\x82\xB4"};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `word` must be in capitals, as only the text is folded: "cr 5" matches "CR". No letter may
// follow the word, so "CR12.00" matches, while "CRC 100" does not and is left for leading_currency
// to take as a code.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return text.size() == word.size() || !std::isalpha(static_cast<unsigned char>(text[word.size()]));
}

bool ends_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  const std::size_t at = text.size() - word.size();
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
}

// A currency sign or code at the start of the text: its length, or 0.
std::size_t leading_currency(std::string_view text) {
  // The first match wins, so a longer mark must stand in the table before one it begins with: were
  // "kr" tried before "kr.", "kr. 100" would leave ". 100" and be refused.
  for (const std::string_view mark : kCurrencyMarks) {
    if (text.starts_with(mark)) return mark.size();
  }
  if (text.size() >= 3 && is_upper(text[0]) && is_upper(text[1]) && is_upper(text[2]) &&
      (text.size() == 3 || !std::isalpha(static_cast<unsigned char>(text[3])))) {
    return 3;
  }
  return 0;
}

std::size_t trailing_currency(std::string_view text) {
  // Seen from this end, "US$" has to be tried before "$", or "12 US$" would leave "12 US".
  for (const std::string_view mark : kCurrencyMarks) {
    if (text.ends_with(mark)) return mark.size();
  }
  const std::size_t n = text.size();
  if (n >= 3 && is_upper(text[n - 1]) && is_upper(text[n - 2]) && is_upper(text[n - 3]) &&
      (n == 3 || !std::isalpha(static_cast<unsigned char>(text[n - 4])))) {
    return 3;
  }
  return 0;
}

// What surrounds the digits: the sign marks found, and the digits with their separators.
struct Parts {
  std::string_view digits;
  // Counted rather than flagged, so that parse_amount can refuse a doubled minus such as "--5".
  int minus_marks = 0;
  bool parentheses = false;
  MarkedDirection marked = MarkedDirection::None;
};

// False means a second pair of parentheses, a second CR or DR, or nothing left for the digits. On
// success `parts.digits` is a view into the given text and may still hold anything; parse_amount
// judges it.
bool strip_marks(std::string_view text, Parts& parts) {
  text = trim_blanks(text);
  // Each pass takes one mark, or one pair of parentheses, so marks may come in any order: "(USD
  // 1,234.50)" loses its parentheses, then "USD", and the third pass changes nothing and ends the
  // loop. The test for empty text guards front() and back(), which need a character.
  for (bool changed = true; changed && !text.empty();) {
    changed = false;
    const auto take_front = [&](std::size_t n) {
      text = trim_blanks(text.substr(n));
      changed = true;
    };
    const auto take_back = [&](std::size_t n) {
      text = trim_blanks(text.substr(0, text.size() - n));
      changed = true;
    };
    if (text.front() == '(' && text.back() == ')' && text.size() >= 2) {
      if (parts.parentheses) return false;
      parts.parentheses = true;
      text = trim_blanks(text.substr(1, text.size() - 2));
      changed = true;
    } else if (text.front() == '-' || text.front() == '+') {
      // A plus is taken but not counted, so "+5.00 CR" is read while "-5.00 CR" is refused by
      // parse_amount.
      parts.minus_marks += text.front() == '-' ? 1 : 0;
      take_front(1);
    } else if (text.starts_with("\xE2\x88\x92")) {  // the typographic minus sign
      ++parts.minus_marks;
      take_front(3);
    } else if (text.back() == '-' || text.back() == '+') {
      parts.minus_marks += text.back() == '-' ? 1 : 0;
      take_back(1);
    } else if (starts_with_word(text, "CR") || ends_with_word(text, "CR")) {
      // A second direction mark is refused even when it says the same: for "CR 5 CR" one pass
      // takes the mark in front and the next one ends here.
      if (parts.marked != MarkedDirection::None) return false;
      parts.marked = MarkedDirection::In;
      starts_with_word(text, "CR") ? take_front(2) : take_back(2);
    } else if (starts_with_word(text, "DR") || ends_with_word(text, "DR")) {
      if (parts.marked != MarkedDirection::None) return false;
      parts.marked = MarkedDirection::Out;
      starts_with_word(text, "DR") ? take_front(2) : take_back(2);
    } else if (const std::size_t n = leading_currency(text); n > 0) {
      take_front(n);
    } else if (const std::size_t m = trailing_currency(text); m > 0) {
      take_back(m);
    }
  }
  parts.digits = text;
  return !text.empty();
}

// The digits of a number with grouping: one kind of group separator, the first group of one
// to three digits and every later one of three. Appends the bare digits to `out`.
bool read_whole_part(std::string_view text, char decimal, std::string& out) {
  char group = 0;
  std::size_t run = 0;  // digits since the last separator
  bool grouped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    std::size_t width = 1;
    if (const std::string_view blank = leading_wide_blank(text.substr(i)); !blank.empty()) {
      c = ' ';
      width = blank.size();
    } else if (text.substr(i).starts_with("\xE2\x80\x99")) {  // ’ as Swiss grouping
      c = '\'';
      width = 3;
    }
    if (is_digit(c)) {
      out.push_back(c);
      ++run;
      continue;
    }
    // Of point and comma, only the one that is not the decimal mark may group. A run of zero
    // refuses a separator at the start or two in a row, and `group` refuses a change of kind, as
    // in "1,234 567".
    const bool may_group = c == ' ' || c == '\'' || c == (decimal == '.' ? ',' : '.');
    if (!may_group || run == 0 || (group != 0 && c != group)) return false;
    // One to three digits may precede the first separator, exactly three each later one.
    // "1,234,567" has runs of 1 and 3 here and 3 at the return; "1234,567" stops at its comma with
    // a run of 4, and "1,23" fails at the return with 2.
    if (grouped ? run != 3 : run > 3) return false;
    group = c;
    grouped = true;
    run = 0;
    // The loop's own ++i covers one byte; this adds the rest of a multi-byte separator.
    i += width - 1;
  }
  return run > 0 && (!grouped || run == 3);
}

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  // Repeated until a pass changes nothing, because ASCII and wide blanks may alternate and
  // removing one can uncover the other.
  for (bool changed = true; changed;) {
    changed = false;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
      text.remove_prefix(1);
      changed = true;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
      text.remove_suffix(1);
      changed = true;
    }
    if (const std::string_view blank = leading_wide_blank(text); !blank.empty()) {
      text.remove_prefix(blank.size());
      changed = true;
    }
    if (const std::string_view blank = trailing_wide_blank(text); !blank.empty()) {
      text.remove_suffix(blank.size());
      changed = true;
    }
  }
  return text;
}

std::expected<StatementAmount, std::string> parse_amount(std::string_view text,
                                                         ledger::DecimalMark mark) {
  const auto unreadable = [&] {
    return std::unexpected("Unable to parse amount: " + std::string(trim_blanks(text)));
  };
  Parts parts;
  if (!strip_marks(text, parts)) return unreadable();
  // A minus, parentheses and CR/DR each state a direction, and only one such statement is
  // accepted: "(5.00) DR" has two and is refused.
  const int sign_marks = parts.minus_marks + (parts.parentheses ? 1 : 0) +
                         (parts.marked != MarkedDirection::None ? 1 : 0);
  if (sign_marks > 1) return unreadable();

  const char decimal = mark == ledger::DecimalMark::Point ? '.' : ',';
  const std::string_view digits = parts.digits;
  const std::size_t at = digits.find(decimal);
  const std::string_view whole = digits.substr(0, at);
  const std::string_view fraction =
      at == std::string_view::npos ? std::string_view{} : digits.substr(at + 1);
  std::string plain;
  if (whole.empty()) {
    plain.push_back('0');
  } else if (!read_whole_part(whole, decimal, plain)) {
    return unreadable();
  }
  if (at != std::string_view::npos) {
    if (fraction.empty() && whole.empty()) return unreadable();
    plain.push_back('.');
    // Separators are not allowed after the decimal mark, which is how a wrong mark shows:
    // "1,234.56" read with a comma has the fraction "234.56" and fails at the point.
    for (const char c : fraction) {
      if (!is_digit(c)) return unreadable();
      plain.push_back(c);
    }
  }
  auto value = ledger::Decimal::parse_plain(plain);
  if (!value) {
    if (value.error() == ledger::DecimalError::Overflow) {
      return std::unexpected("Amount out of range: " + std::string(trim_blanks(text)));
    }
    return unreadable();
  }
  StatementAmount amount{*value, parts.marked};
  // Only a minus or parentheses make the value negative. "DR 5.00" comes back as 5.00 marked Out,
  // and applying that is left to the caller.
  if (parts.minus_marks > 0 || parts.parentheses) amount.value = amount.value.negated();
  return amount;
}

MarkFit decimal_marks_fitting(std::string_view text) {
  const auto point = parse_amount(text, ledger::DecimalMark::Point);
  const auto comma = parse_amount(text, ledger::DecimalMark::Comma);
  MarkFit fit{point.has_value(), comma.has_value(), false};
  // The values are read only when both parses succeeded. "1,23" fits the comma alone, as its last
  // group would have two digits; an amount out of range counts as not fitting.
  fit.readings_differ = fit.point && fit.comma && point->value != comma->value;
  return fit;
}

}  // namespace quorvale::statements
