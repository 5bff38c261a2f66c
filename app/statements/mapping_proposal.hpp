// A first reading of a CSV statement nobody has mapped yet: its encoding, separator and header
// row, which column holds what (from the column names in the common languages of banks, and
// from the values themselves), and the conventions of its dates and numbers, decided by every
// row. What the rows cannot decide is asked, never guessed.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/date.hpp"
#include "ledger/statement_mapping.hpp"

namespace quorvale::statements {

// Something the user must answer before the statement is imported. `subject` names the mapping
// member it decides: "date_order", "decimal_mark", "money_columns" or "positive_is_money_out";
// `choices` are that member's possible values, the mapping's current one first.
struct MappingQuestion {
  std::string subject;
  std::string text;
  std::vector<std::string> choices;

  friend bool operator==(const MappingQuestion&, const MappingQuestion&) = default;
};

struct MappingProposal {
  ledger::StatementMapping mapping;   // every member filled, a question's first choice included
  std::vector<std::string> headings;  // the header row's names; empty when the file has none
  std::vector<MappingQuestion> questions;
};

// The proposal for the file's bytes, or why they cannot be read (not text in the encoding, no
// date column found). `encoding`, when given, replaces the detected one. `today` places
// two-digit years.
std::expected<MappingProposal, std::string> propose_mapping(
    std::string_view bytes, ledger::Date today,
    std::optional<ledger::TextEncoding> encoding = std::nullopt);

}  // namespace quorvale::statements
