// How the books show and read amounts: the digit grouping and decimal mark, and an optional
// currency symbol or code. Both are the user's choice for the books; the JSON amounts
// themselves always stay plain decimal text ("1234.56").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledger {

// Named by how one thousand two hundred thirty-four and 56 hundredths is written.
enum class NumberFormat : std::uint8_t { CommaPoint, PointComma, SpaceComma, ApostrophePoint };

template <class E>
struct EnumNames;
template <>
struct EnumNames<NumberFormat> {
  static constexpr std::string_view type = "NumberFormat";
  static constexpr std::array<std::string_view, 4> values{"1,234.56", "1.234,56", "1 234,56",
                                                          "1'234.56"};
};

// The longest currency text, in characters: enough for "CHF", "US$" or "R$", short enough to
// sit beside an amount in a register column.
inline constexpr std::size_t kCurrencyMaxCharacters = 5;

// Why a currency symbol or code cannot be used, or none when it can: it must be 1 to 5
// characters of valid UTF-8 with no digit, blank, sign, decimal mark or grouping character,
// so an amount typed with it still reads one way.
std::optional<std::string> currency_problem(std::string_view currency);

}  // namespace ledger
