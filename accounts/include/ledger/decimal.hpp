// Exact decimal money amounts: sign, 96-bit unsigned mantissa, scale 0..28.
// value = mantissa / 10^scale. No binary floating point anywhere; a result that
// does not fit is an error value, never a wrap.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace ledger {

enum class DecimalError : std::uint8_t {
  Invalid,   // the text is not a number in the accepted notation
  Overflow,  // the value does not fit 96 bits of mantissa at scale 0..28
};

std::string_view describe(DecimalError error);

class Decimal {
 public:
  static constexpr std::uint8_t max_scale = 28;

  constexpr Decimal() = default;  // zero, scale 0

  // From parts; fails when the mantissa needs more than 96 bits or scale > 28.
  static std::expected<Decimal, DecimalError> from_parts(bool negative, std::uint32_t hi,
                                                         std::uint32_t mid, std::uint32_t lo,
                                                         std::uint8_t scale);

  // Plain decimal text: optional sign, digits, at most one point (".5" and "5." accepted).
  // A number with more digits than 96 bits hold, or more than 28 after the point, is Overflow
  // (never rounded); anything else that is not such a number is Invalid.
  static std::expected<Decimal, DecimalError> parse_plain(std::string_view text);
  // Plain text, and failing that scientific notation ("1.5e3" reads as 1500 with scale 0,
  // "1.5e-3" as 0.0015); a result beyond scale 28 or 96 bits is Overflow.
  static std::expected<Decimal, DecimalError> parse(std::string_view text);

  // Plain text keeping the scale: 10.50 stays "10.50", -0.5 is "-0.5". Zero is never negative.
  std::string to_string() const;
  void append_to(std::string& out) const;

  bool is_negative() const { return negative_; }
  bool is_zero() const { return lo_ == 0 && mid_ == 0 && hi_ == 0; }
  std::uint8_t scale() const { return scale_; }
  std::uint32_t hi() const { return hi_; }
  std::uint32_t mid() const { return mid_; }
  std::uint32_t lo() const { return lo_; }

  Decimal abs() const;
  Decimal negated() const;

  // Numeric comparison: 1.50 == 1.5.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  std::uint32_t lo_ = 0, mid_ = 0, hi_ = 0;
  std::uint8_t scale_ = 0;
  bool negative_ = false;
};

// Exact sum and difference carrying the larger scale; Overflow when the exact result does not
// fit 96 bits at that scale.
std::expected<Decimal, DecimalError> add(const Decimal& a, const Decimal& b);
std::expected<Decimal, DecimalError> sub(const Decimal& a, const Decimal& b);

// a / divisor at `scale` digits after the point (a's own scale when that is larger), rounded
// half to even: an average of money over months. Invalid for a divisor of 0; Overflow when the
// result does not fit.
std::expected<Decimal, DecimalError> divide(const Decimal& a, std::uint32_t divisor,
                                            std::uint8_t scale);

}  // namespace ledger
