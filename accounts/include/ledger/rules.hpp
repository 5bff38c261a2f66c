// Import rules: what the user has said about statement rows ("a description containing
// SAFEWAY is Groceries"). Kept with the books, in the user's order; the first that matches a
// row decides the account on its other side.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ledger/decimal.hpp"
#include "ledger/records.hpp"
#include "ledger/uuid.hpp"

namespace ledger {

// How a rule's text is compared with a row's description (both without case and extra blanks).
enum class TextMatch : std::uint8_t { Contains, StartsWith, Equals };
// Which way the money moves, seen from the statement's account.
enum class MoneyWay : std::uint8_t { In, Out };

template <>
struct EnumNames<TextMatch> {
  static constexpr std::string_view type = "TextMatch";
  static constexpr std::array<std::string_view, 3> values{"Contains", "StartsWith", "Equals"};
};
template <>
struct EnumNames<MoneyWay> {
  static constexpr std::string_view type = "MoneyWay";
  static constexpr std::array<std::string_view, 2> values{"In", "Out"};
};

// Every condition present must hold; a rule without conditions matches every row.
struct Rule {
  Uuid id;
  std::optional<TextMatch> description_match;  // with description_text
  std::string description_text;
  std::optional<Decimal> amount_min;  // the amount's size, sign aside: at least this
  std::optional<Decimal> amount_max;  // at most this
  std::optional<MoneyWay> money_way;
  std::optional<Uuid> statement_account_id;      // only rows of statements imported into it
  Uuid account_id;                               // the action: the account on the other side
  std::optional<std::string> clean_description;  // the action: the description to book

  friend bool operator==(const Rule&, const Rule&) = default;
};

}  // namespace ledger
