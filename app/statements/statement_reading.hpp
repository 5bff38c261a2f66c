// A statement file of any format read into the neutral form, with what the user needs to see to
// trust the reading: for a CSV file the mapping used (confirmed earlier, given, or proposed with
// its questions), the column names and the first lines; for OFX and QIF the accounts the file
// holds. Pure: bytes and the account's saved mapping in, the reading out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/date.hpp"
#include "ledger/statement_mapping.hpp"
#include "statements/mapping_proposal.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements {

enum class StatementFormat : std::uint8_t { Csv, Ofx, Qif };
// Where a CSV reading's mapping came from: kept with the account from an earlier import (the
// user is asked nothing), given by the caller, or proposed from the file itself.
enum class MappingSource : std::uint8_t { Saved, Given, Proposed };

std::string_view format_name(StatementFormat format);          // "CSV", "OFX", "QIF"
std::string_view mapping_source_name(MappingSource source);    // "Saved", "Given", "Proposed"

// What the caller may say about the reading; everything left out is decided from the file.
struct ReadingChoices {
  std::optional<ledger::StatementMapping> mapping;  // CSV
  std::optional<ledger::TextEncoding> encoding;     // CSV and QIF
  std::size_t statement = 0;                        // OFX and QIF: which of the file's accounts
  std::optional<ledger::DateOrder> date_order;      // QIF, when no date decides the order

  friend bool operator==(const ReadingChoices&, const ReadingChoices&) = default;
};

// One account the file holds, for the user to pick from.
struct StatementSummary {
  std::string account;  // the file's own name or number for it; may be empty
  std::size_t rows = 0;
};

struct StatementReading {
  StatementFormat format = StatementFormat::Csv;
  ledger::TextEncoding encoding = ledger::TextEncoding::Utf8;
  std::optional<ledger::StatementMapping> mapping;  // CSV only
  std::optional<MappingSource> mapping_source;      // CSV only
  std::vector<std::string> headings;                // CSV: the names, or "Column 1"…
  std::vector<std::vector<std::string>> samples;    // CSV: the first lines after the headings
  std::vector<MappingQuestion> questions;           // to be answered before importing
  std::vector<StatementSummary> statements;         // the file's accounts, one for CSV
  std::size_t statement = 0;                        // the one read
  Statement chosen;
};

// The format by the file's first bytes: OFX/QFX by its header or root element, QIF by a
// "!Type:", "!Account" or "!Option" line, anything else CSV.
StatementFormat detect_format(std::string_view bytes);

// The reading of the file, or why it cannot be read at all. A saved mapping is used when it
// reads the file (more rows than unread lines); otherwise a new one is proposed. `today`
// places two-digit years.
std::expected<StatementReading, std::string> read_statement_file(
    std::string_view bytes, const std::optional<ledger::StatementMapping>& saved,
    const ReadingChoices& choices, ledger::Date today);

}  // namespace quorvale::statements
