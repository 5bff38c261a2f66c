/*
 * Detects a file's format from how it begins and reads it into a StatementReading. The CSV path
 * settles on a column mapping, reads the rows through it, then splits the top of the file again
 * for headings and samples. The QIF and OFX paths parse a list of statements, from which choose
 * fills the summaries and keeps the requested one. An error ends the reading and travels back as
 * text, except that a saved mapping that fails leads to a new proposal.
 */
#include "statements/statement_reading.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "ledger/records.hpp"
#include "statements/csv_statement.hpp"
#include "statements/csv_table.hpp"
#include "statements/ofx_reader.hpp"
#include "statements/qif_reader.hpp"
#include "statements/text_encoding.hpp"

namespace quorvale::statements {

namespace {

constexpr std::size_t kSampleLines = 5;

// Only `text` is lowered, so `prefix` must be written in lower case: "ofxheader" matches
// "OFXHEADER:100", while an upper-case prefix would match nothing.
bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, which bytes from 0x80 up
    // become where char is signed.
    const auto a = static_cast<unsigned char>(text[i]);
    if (std::tolower(a) != prefix[i]) return false;
  }
  return true;
}

// The byte-order mark has to go first, because the blank check would stop at it.
std::string_view without_bom_and_blanks(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front()))) {
    bytes.remove_prefix(1);
  }
  return bytes;
}

// The text up to the end of line `lines` (1-based), enough for the headings and samples of a
// statement of any length.
std::string_view first_lines(std::string_view text, std::size_t lines) {
  // `at` stands just after the last line break found: for "a\nb\nc" and two lines it moves to 2,
  // then 4, giving "a\nb\n". Zero lines give an empty view, and a text with too few breaks comes
  // back whole.
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < lines; ++seen) {
    at = text.find('\n', at);
    if (at == std::string_view::npos) return text;
    ++at;
  }
  return text.substr(0, at);
}

// The column names and first lines as the mapping splits them.
std::expected<void, std::string> describe_columns(std::string_view bytes,
                                                  const ledger::StatementMapping& mapping,
                                                  StatementReading& reading) {
  auto text = to_utf8(bytes, mapping.encoding);
  if (!text) return std::unexpected(text.error());
  const std::vector<CsvRow> rows =
      split_rows(first_lines(*text, mapping.header_row + kSampleLines + 8), mapping.separator);
  std::size_t width = 0;
  for (const CsvRow& row : rows) {
    // Lines count from 1, so a header_row of 0 matches no row and the samples start with the
    // first. Rows above a real heading row, such as titles, match neither branch.
    if (row.line == mapping.header_row) {
      reading.headings = row.fields;
    } else if (row.line > mapping.header_row && reading.samples.size() < kSampleLines) {
      reading.samples.push_back(row.fields);
      width = std::max(width, row.fields.size());
    }
  }
  // The names follow the widest sample: samples of 3 and 4 fields give "Column 1" to "Column 4".
  if (reading.headings.empty()) {
    for (std::size_t i = 0; i < width; ++i) {
      reading.headings.push_back("Column " + std::to_string(i + 1));
    }
  }
  return {};
}

// Strictly more rows than unread lines: 3 rows with 2 unread pass, 3 with 3 do not.
bool reads_well(const Statement& statement) {
  return !statement.rows.empty() && statement.rows.size() > statement.unread.size();
}

// A given mapping wins over a saved one, and a saved one over a proposal. `reading.mapping` still
// empty after the first step is what calls for a proposal; `statement` is filled early only when
// the saved mapping was tried and kept, which spares a second read.
std::expected<StatementReading, std::string> read_csv(
    std::string_view bytes, const std::optional<ledger::StatementMapping>& saved,
    const ReadingChoices& choices, ledger::Date today) {
  StatementReading reading;
  std::optional<Statement> statement;
  if (choices.mapping) {
    reading.mapping = *choices.mapping;
    reading.mapping_source = MappingSource::Given;
  } else if (saved) {
    ledger::StatementMapping mapping = *saved;
    if (choices.encoding) mapping.encoding = *choices.encoding;
    if (auto read = read_csv_statement(bytes, mapping, today); read && reads_well(*read)) {
      reading.mapping = mapping;
      reading.mapping_source = MappingSource::Saved;
      statement = std::move(*read);
    }
  }
  if (!reading.mapping) {
    auto proposal = propose_mapping(bytes, today, choices.encoding);
    if (!proposal) return std::unexpected(proposal.error());
    reading.mapping = std::move(proposal->mapping);
    reading.mapping_source = MappingSource::Proposed;
    reading.questions = std::move(proposal->questions);
  }
  // Matters for a given mapping, whose own encoding the caller's choice replaces. It has to
  // precede the read below so that rows, headings and `reading.encoding` agree.
  if (choices.encoding) reading.mapping->encoding = *choices.encoding;
  if (!statement) {
    auto read = read_csv_statement(bytes, *reading.mapping, today);
    if (!read) return std::unexpected(read.error());
    statement = std::move(*read);
  }
  reading.encoding = reading.mapping->encoding;
  if (auto described = describe_columns(bytes, *reading.mapping, reading); !described) {
    return std::unexpected(described.error());
  }
  reading.statements.push_back({statement->account, statement->rows.size()});
  reading.chosen = std::move(*statement);
  return reading;
}

// The file's accounts, and the chosen one read.
std::expected<void, std::string> choose(std::vector<Statement> statements,
                                        const ReadingChoices& choices, StatementReading& reading) {
  if (statements.empty()) return std::unexpected(std::string("The file holds no statement"));
  // The index counts from 0 and the message from 1: index 2 in a file of two reports that there is
  // no statement 3.
  if (choices.statement >= statements.size()) {
    return std::unexpected("The file holds " + std::to_string(statements.size()) +
                           " statements; there is no statement " +
                           std::to_string(choices.statement + 1));
  }
  // Summaries are copied before the chosen statement is moved out, or its own entry could come out
  // empty.
  for (const Statement& statement : statements) {
    reading.statements.push_back({statement.account, statement.rows.size()});
  }
  reading.statement = choices.statement;
  reading.chosen = std::move(statements[choices.statement]);
  return {};
}

std::expected<StatementReading, std::string> read_qif_file(std::string_view bytes,
                                                           const ReadingChoices& choices,
                                                           ledger::Date today) {
  StatementReading reading;
  reading.format = StatementFormat::Qif;
  reading.encoding = choices.encoding.value_or(detect_encoding(bytes));
  auto text = to_utf8(bytes, reading.encoding);
  if (!text) return std::unexpected(text.error());
  // The order stays unset unless the caller named day first or month first; a YearMonthDay choice
  // leaves it to read_qif as well.
  QifOptions options{today, std::nullopt};
  if (choices.date_order == ledger::DateOrder::DayMonthYear) options.order = DayMonthOrder::DayFirst;
  if (choices.date_order == ledger::DateOrder::MonthDayYear) {
    options.order = DayMonthOrder::MonthFirst;
  }
  auto file = read_qif(*text, options);
  if (!file) return std::unexpected(file.error());
  // Asked only while the caller has not settled the order. The order the dates were read in is
  // listed first, so the first choice keeps the rows as shown.
  if (file->dates.ambiguous && !options.order) {
    const bool day_first = file->dates.order == DayMonthOrder::DayFirst;
    const auto read = day_first ? ledger::DateOrder::DayMonthYear : ledger::DateOrder::MonthDayYear;
    const auto other = day_first ? ledger::DateOrder::MonthDayYear : ledger::DateOrder::DayMonthYear;
    reading.questions.push_back({"date_order",
                                 "Every date reads both day first and month first (\"03/04\" is "
                                 "3 April or March 4): which does the statement use?",
                                 {std::string(ledger::name_of(read)),
                                  std::string(ledger::name_of(other))}});
  }
  if (auto chosen = choose(std::move(file->statements), choices, reading); !chosen) {
    return std::unexpected(chosen.error());
  }
  return reading;
}

// Of the choices only `statement` counts here; the encoding is reported to the caller and plays no
// part in the parsing.
std::expected<StatementReading, std::string> read_ofx_file(std::string_view bytes,
                                                           const ReadingChoices& choices) {
  StatementReading reading;
  reading.format = StatementFormat::Ofx;
  reading.encoding = detect_encoding(bytes);  // libofx converts by the file's own header
  auto statements = read_ofx(bytes);
  if (!statements) return std::unexpected(statements.error());
  if (auto chosen = choose(std::move(*statements), choices, reading); !chosen) {
    return std::unexpected(chosen.error());
  }
  return reading;
}

}  // namespace

std::string_view format_name(StatementFormat format) {
  switch (format) {
    case StatementFormat::Ofx:
      return "OFX";
    case StatementFormat::Qif:
      return "QIF";
    case StatementFormat::Csv:
      break;
  }
  return "CSV";
}

std::string_view mapping_source_name(MappingSource source) {
  switch (source) {
    case MappingSource::Saved:
      return "Saved";
    case MappingSource::Given:
      return "Given";
    case MappingSource::Proposed:
      break;
  }
  return "Proposed";
}

StatementFormat detect_format(std::string_view bytes) {
  const std::string_view start = without_bom_and_blanks(bytes);
  if (starts_with_folded(start, "ofxheader") || starts_with_folded(start, "<ofx")) {
    return StatementFormat::Ofx;
  }
  // An XML declaration alone does not make a file OFX: one of the two markers must stand in the
  // first four lines, and this search is case-sensitive, unlike the prefix tests.
  if (starts_with_folded(start, "<?xml") &&
      (first_lines(start, 4).find("OFXHEADER") != std::string_view::npos ||
       first_lines(start, 4).find("<OFX>") != std::string_view::npos)) {
    return StatementFormat::Ofx;
  }
  if (starts_with_folded(start, "!type:") || starts_with_folded(start, "!account") ||
      starts_with_folded(start, "!option")) {
    return StatementFormat::Qif;
  }
  return StatementFormat::Csv;
}

std::expected<StatementReading, std::string> read_statement_file(
    std::string_view bytes, const std::optional<ledger::StatementMapping>& saved,
    const ReadingChoices& choices, ledger::Date today) {
  switch (detect_format(bytes)) {
    case StatementFormat::Ofx:
      return read_ofx_file(bytes, choices);
    case StatementFormat::Qif:
      return read_qif_file(bytes, choices, today);
    case StatementFormat::Csv:
      break;
  }
  return read_csv(bytes, saved, choices, today);
}

}  // namespace quorvale::statements
