// Random identifiers straight from the kernel (getrandom), and the textual forms of RFC 4122.
#include "ledger/uuid.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_io.hpp"

namespace ledger {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// 0..15 for a hex digit, 0xff for anything else: one table load instead of three range tests
// whose branches random digits defeat.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = 0xff;
  for (int c = 0; c < 10; ++c) t['0' + c] = static_cast<std::uint8_t>(c);
  for (int c = 0; c < 6; ++c) {
    t['a' + c] = static_cast<std::uint8_t>(10 + c);
    t['A' + c] = static_cast<std::uint8_t>(10 + c);
  }
  return t;
}();

std::uint8_t hex_value(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Where each byte's two digits start in the hyphenated and in the plain form.
constexpr std::array<std::uint8_t, 16> kHyphenatedAt = {0,  2,  4,  6,  9,  11, 14, 16,
                                                        19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::array<std::uint8_t, 16> kPlainAt = {0,  2,  4,  6,  8,  10, 12, 14,
                                                   16, 18, 20, 22, 24, 26, 28, 30};

bool fill_from_urandom(std::uint8_t* out, std::size_t size) {
  const files::Fd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd.get(), out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done == size;
}

// Identifiers must never repeat, so without a secure source there is no safe way on.
void fill_random(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::getrandom(out + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      if (fill_from_urandom(out + done, size - done)) return;
      std::fputs("fatal: no secure random source for identifiers\n", stderr);
      std::abort();
    }
  }
}

std::unexpected<std::string> invalid(std::string_view reason) {
  return std::unexpected("invalid UUID: " + std::string(reason));
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Exactly 32 hex digits, with hyphens at the standard places when `hyphenated`.
std::expected<Uuid, std::string> read_digits(std::string_view text, bool hyphenated) {
  if (hyphenated) {
    for (std::size_t at : {8, 13, 18, 23})
      if (text[at] != '-')
        return invalid("expected a hyphen at position " + std::to_string(at + 1));
  }
  const auto& starts = hyphenated ? kHyphenatedAt : kPlainAt;
  std::array<std::uint8_t, 16> bytes{};
  std::uint8_t bad = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t high = hex_value(text[starts[i]]);
    const std::uint8_t low = hex_value(text[starts[i] + 1u]);
    bad |= high | low;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 0x0f));
  }
  if (bad & 0xf0) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (hex_value(text[i]) == 0xff && !(hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)))
        return invalid("invalid character at position " + std::to_string(i + 1));
  }
  return Uuid(bytes);
}

}  // namespace

Uuid Uuid::new_v4() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::expected<Uuid, std::string> Uuid::parse(std::string_view text) {
  constexpr std::string_view kUrn = "urn:uuid:";
  if (text.size() == 32) return read_digits(text, false);
  if (text.size() == 36) return read_digits(text, true);
  if (text.size() == 38 && text.front() == '{') {
    if (text.back() != '}') return invalid("unclosed brace");
    return read_digits(text.substr(1, 36), true);
  }
  if (text.size() == kUrn.size() + 36 && starts_with_nocase(text, kUrn))
    return read_digits(text.substr(kUrn.size()), true);
  return invalid("unexpected length " + std::to_string(text.size()));
}

// Where each byte's two digits go in the hyphenated form. Saving books writes three
// identifiers an entry, so the layout is fixed here rather than tested byte by byte.
constexpr std::array<std::uint8_t, 16> kDigitsAt = {0,  2,  4,  6,  9,  11, 14, 16,
                                                    19, 21, 24, 26, 28, 30, 32, 34};

void Uuid::append_to(std::string& out) const {
  char buffer[36];
  buffer[8] = buffer[13] = buffer[18] = buffer[23] = '-';
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    buffer[kDigitsAt[i]] = kHex[bytes_[i] >> 4];
    buffer[kDigitsAt[i] + 1] = kHex[bytes_[i] & 0x0f];
  }
  out.append(buffer, sizeof buffer);
}

std::string Uuid::to_string() const {
  std::string out;
  out.reserve(36);
  append_to(out);
  return out;
}

bool Uuid::is_nil() const {
  for (std::uint8_t b : bytes_)
    if (b != 0) return false;
  return true;
}

}  // namespace ledger

std::size_t std::hash<ledger::Uuid>::operator()(const ledger::Uuid& id) const noexcept {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, id.bytes().data(), 8);
  std::memcpy(&b, id.bytes().data() + 8, 8);
  // splitmix64's finaliser over both halves, so ids that differ in any byte spread widely.
  std::uint64_t x = a ^ (b * 0x9e3779b97f4a7c15ull);
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return static_cast<std::size_t>(x);
}
