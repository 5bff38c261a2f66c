// 128-bit identifiers: random version 4 from the operating system's secure source,
// read in every standard textual form, written hyphenated lower case.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace ledger {

class Uuid {
 public:
  constexpr Uuid() = default;  // the all-zero UUID, an ordinary value
  explicit constexpr Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  static Uuid new_v4();
  // Hyphenated, 32 plain hex digits, braced, or "urn:uuid:" prefixed; either case.
  static std::expected<Uuid, std::string> parse(std::string_view text);

  std::string to_string() const;  // 8-4-4-4-12 lower case
  void append_to(std::string& out) const;

  bool is_nil() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  friend constexpr auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace ledger

template <>
struct std::hash<ledger::Uuid> {
  std::size_t operator()(const ledger::Uuid& id) const noexcept;
};
