// What a statement's column holds, known by its heading in the common languages of banks'
// exports: English, German, French, Spanish, Italian, Dutch, Portuguese, the Nordic
// languages, Czech, Polish and Hungarian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::statements {

enum class ColumnRole : std::uint8_t {
  Unknown,
  Date,         // the booking or transaction date
  OtherDate,    // a value date or similar, used only when no booking date is named
  Description,  // payee, details, narrative: joined when there are several
  Amount,       // signed, or unsigned beside a direction column
  MoneyOut,     // the bank's "Debit", "Withdrawal", "Paid out": money leaving the account
  MoneyIn,      // the bank's "Credit", "Deposit", "Paid in"
  Direction,    // D/K, DR/CR, debit/credit words
  Balance,      // the running balance
  Reference,    // the bank's identifier of the row
};

// The role of a heading: compared without case, blanks around, "_" or a part in brackets
// ("Amount (EUR)", "Betrag [EUR]"); Unknown for any other heading.
ColumnRole role_of_heading(std::string_view heading);

// The heading as compared: lower case (accented Latin-1 letters too), brackets dropped, blanks
// single, no trailing ':' or '.'.
std::string normalised_heading(std::string_view heading);

// Whether a direction column's value says money left (Out) or came in (In); None otherwise.
enum class DirectionWord : std::uint8_t { None, In, Out };
DirectionWord direction_of_word(std::string_view value);

}  // namespace quorvale::statements
