// Exact decimal arithmetic on a 96-bit mantissa. Work is done in unsigned 128-bit integers,
// wide enough that every intermediate step below can be checked before it could wrap.
#include "ledger/decimal.hpp"

#include <array>
#include <charconv>

namespace ledger {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr u128 kMaxMantissa = (u128{1} << 96) - 1;

constexpr std::array<u128, 29> make_powers() {
  std::array<u128, 29> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}
constexpr std::array<u128, 29> kPow10 = make_powers();

u128 mantissa_of(const Decimal& d) {
  return (u128{d.hi()} << 64) | (u128{d.mid()} << 32) | u128{d.lo()};
}

// Callers guarantee m <= kMaxMantissa and scale <= 28.
Decimal make(bool negative, u128 m, std::uint8_t scale) {
  return *Decimal::from_parts(negative, static_cast<std::uint32_t>(m >> 64),
                              static_cast<std::uint32_t>(m >> 32), static_cast<std::uint32_t>(m),
                              scale);
}

// m * 10^by, or Overflow when the product passes `limit`. m <= kMaxMantissa, by <= 28.
std::expected<u128, DecimalError> rescale(u128 m, unsigned by, u128 limit = kMaxMantissa) {
  if (by == 0 || m == 0) return m;
  if (by > Decimal::max_scale || m > limit / kPow10[by])
    return std::unexpected(DecimalError::Overflow);
  return m * kPow10[by];
}

// Magnitude order of ma/10^sa against mb/10^sb without leaving 128 bits: the operand with the
// smaller scale is raised in steps of at most 10^9, and once it exceeds the other mantissa
// (which is below 2^96) the answer is known.
std::strong_ordering compare_magnitude(u128 ma, unsigned sa, u128 mb, unsigned sb) {
  bool swapped = false;
  if (sa > sb) {
    std::swap(ma, mb);
    std::swap(sa, sb);
    swapped = true;
  }
  unsigned gap = sb - sa;
  while (gap > 0 && ma <= mb) {
    const unsigned step = gap < 9 ? gap : 9;
    ma *= kPow10[step];  // ma <= mb < 2^96 and 2^96 * 10^9 < 2^128
    gap -= step;
  }
  const std::strong_ordering order = ma <=> mb;
  return swapped ? 0 <=> order : order;
}

// Digits of the mantissa, most significant first; returns the count written (1..29).
// `out` holds at least 32 characters.
int write_digits(u128 m, char* out) {
  char buffer[20];  // the low 19-digit chunk, filled from the right
  char* end = buffer + sizeof buffer;
  char* p = end;
  constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ull;  // 10^19
  if (m > std::uint64_t(-1)) {  // 96 bits: one low chunk at most, the rest fits 64 bits
    auto low = static_cast<std::uint64_t>(m % kChunk);
    m /= kChunk;
    for (int i = 0; i < 19; ++i) {
      *--p = static_cast<char>('0' + low % 10);
      low /= 10;
    }
  }
  char* q = std::to_chars(out, out + 20, static_cast<std::uint64_t>(m)).ptr;
  while (p < end) *q++ = *p++;
  return static_cast<int>(q - out);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The operands are brought to the larger scale in up to 97 bits: a raised operand may exceed
// 96 bits while the difference still fits (8 - 0.5 at scale 28), but once it is past 2^97 no
// 96-bit operand can bring the result back into range.
std::expected<Decimal, DecimalError> add_signed(const Decimal& a, bool b_negative,
                                                const Decimal& b) {
  constexpr u128 kWide = kMaxMantissa * 2 + 1;
  const std::uint8_t scale = a.scale() > b.scale() ? a.scale() : b.scale();
  auto ma = rescale(mantissa_of(a), scale - a.scale(), kWide);
  if (!ma) return std::unexpected(ma.error());
  auto mb = rescale(mantissa_of(b), scale - b.scale(), kWide);
  if (!mb) return std::unexpected(mb.error());
  if (a.is_negative() == b_negative) {
    const u128 sum = *ma + *mb;  // both below 2^97, so no wrap
    if (sum > kMaxMantissa) return std::unexpected(DecimalError::Overflow);
    return make(b_negative, sum, scale);
  }
  const bool a_larger = *ma >= *mb;
  const u128 difference = a_larger ? *ma - *mb : *mb - *ma;
  if (difference > kMaxMantissa) return std::unexpected(DecimalError::Overflow);
  return make(a_larger ? a.is_negative() : b_negative, difference, scale);
}

}  // namespace

std::string_view describe(DecimalError error) {
  switch (error) {
    case DecimalError::Invalid: return "invalid decimal number";
    case DecimalError::Overflow: return "decimal number out of range";
  }
  return "invalid decimal number";
}

std::expected<Decimal, DecimalError> Decimal::from_parts(bool negative, std::uint32_t hi,
                                                         std::uint32_t mid, std::uint32_t lo,
                                                         std::uint8_t scale) {
  if (scale > max_scale) return std::unexpected(DecimalError::Overflow);
  Decimal d;
  d.hi_ = hi;
  d.mid_ = mid;
  d.lo_ = lo;
  d.scale_ = scale;
  d.negative_ = negative && !d.is_zero();  // zero is never negative
  return d;
}

// Too many digits for the mantissa, or more than 28 after the point, is Overflow: the text is a
// number, just not one this type holds exactly.
std::expected<Decimal, DecimalError> Decimal::parse_plain(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // The first 19 digits always fit 64 bits, and 64-bit steps are much cheaper than 128-bit
  // ones; only longer numbers go on in 128 bits.
  std::uint64_t small = 0;
  u128 m = 0;
  unsigned digits = 0;
  int scale = -1;  // -1 until the point is seen
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
      if (scale >= 0) ++scale;
      const auto digit = static_cast<unsigned>(c - '0');
      if (digits <= 19) {
        small = small * 10 + digit;
      } else if (!overflow) {
        if (digits == 20) m = small;
        m = m * 10 + digit;  // m <= 2^96 before, fits 128 bits
        if (m > kMaxMantissa) overflow = true;
      }
    } else if (c == '.' && scale < 0) {
      scale = 0;
    } else {
      return std::unexpected(DecimalError::Invalid);
    }
  }
  if (digits == 0) return std::unexpected(DecimalError::Invalid);
  if (digits <= 19) m = small;
  if (overflow || scale > max_scale) return std::unexpected(DecimalError::Overflow);
  return make(negative, m, static_cast<std::uint8_t>(scale < 0 ? 0 : scale));
}

std::expected<Decimal, DecimalError> Decimal::parse(std::string_view text) {
  auto plain = parse_plain(text);
  if (plain || plain.error() == DecimalError::Overflow) return plain;

  const std::size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos) return plain;
  auto base = parse_plain(text.substr(0, e));
  if (!base) return base;

  std::string_view exp_text = text.substr(e + 1);
  bool exp_negative = false;
  if (!exp_text.empty() && (exp_text[0] == '-' || exp_text[0] == '+')) {
    exp_negative = exp_text[0] == '-';
    exp_text.remove_prefix(1);
  }
  if (exp_text.empty()) return std::unexpected(DecimalError::Invalid);
  // Exponents are clamped while reading: anything beyond a few hundred is out of range anyway.
  long exponent = 0;
  for (char c : exp_text) {
    if (!is_digit(c)) return std::unexpected(DecimalError::Invalid);
    if (exponent < 1000) exponent = exponent * 10 + (c - '0');
  }

  const u128 m = mantissa_of(*base);
  const long scale = exp_negative ? long{base->scale()} + exponent : long{base->scale()} - exponent;
  if (scale > max_scale) return std::unexpected(DecimalError::Overflow);
  if (scale >= 0) return make(base->is_negative(), m, static_cast<std::uint8_t>(scale));
  if (m == 0) return Decimal{};
  auto raised = rescale(m, static_cast<unsigned>(-scale));
  if (!raised) return std::unexpected(raised.error());
  return make(base->is_negative(), *raised, 0);
}

void Decimal::append_to(std::string& out) const {
  char digits[32];
  const int count = write_digits(mantissa_of(*this), digits);
  char buffer[64];
  char* p = buffer;
  if (negative_) *p++ = '-';
  if (count <= scale_) {
    // Below one: "0." then the leading zeros of the fraction.
    *p++ = '0';
    *p++ = '.';
    for (int i = count; i < scale_; ++i) *p++ = '0';
    for (int i = 0; i < count; ++i) *p++ = digits[i];
  } else {
    const int whole = count - scale_;
    for (int i = 0; i < whole; ++i) *p++ = digits[i];
    if (scale_ > 0) {
      *p++ = '.';
      for (int i = whole; i < count; ++i) *p++ = digits[i];
    }
  }
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

std::string Decimal::to_string() const {
  std::string out;
  append_to(out);
  return out;
}

Decimal Decimal::abs() const {
  Decimal d = *this;
  d.negative_ = false;
  return d;
}

Decimal Decimal::negated() const {
  Decimal d = *this;
  d.negative_ = !negative_ && !is_zero();
  return d;
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  // Zero is never negative, so signs alone decide whenever they differ.
  if (a.negative_ != b.negative_)
    return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
  const auto order = compare_magnitude(mantissa_of(a), a.scale_, mantissa_of(b), b.scale_);
  return a.negative_ ? 0 <=> order : order;
}

std::expected<Decimal, DecimalError> add(const Decimal& a, const Decimal& b) {
  return add_signed(a, b.is_negative(), b);
}

std::expected<Decimal, DecimalError> sub(const Decimal& a, const Decimal& b) {
  return add_signed(a, !b.is_negative() && !b.is_zero(), b);
}

std::expected<Decimal, DecimalError> divide(const Decimal& a, std::uint32_t divisor,
                                            std::uint8_t scale) {
  if (divisor == 0) return std::unexpected(DecimalError::Invalid);
  if (scale < a.scale()) scale = a.scale();
  if (scale > Decimal::max_scale) return std::unexpected(DecimalError::Overflow);
  // The quotient's mantissa is at most the raised one, so raising within 96 bits suffices.
  auto raised = rescale(mantissa_of(a), scale - a.scale());
  if (!raised) return std::unexpected(raised.error());
  const u128 quotient = *raised / divisor;
  const u128 remainder = *raised % divisor;
  const u128 twice = remainder * 2;  // remainder < 2^32, no wrap
  const bool up = twice > divisor || (twice == divisor && (quotient & 1) != 0);
  const u128 rounded = quotient + (up ? 1 : 0);
  if (rounded > kMaxMantissa) return std::unexpected(DecimalError::Overflow);
  return make(a.is_negative(), rounded, scale);
}

}  // namespace ledger
