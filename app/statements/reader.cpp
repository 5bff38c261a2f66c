#include "statements/reader.hpp"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "statements/csv_rows.hpp"
#include "ledger/date_parse.hpp"
#include "books_file/os_file.hpp"
#include "statements/random_uuids.hpp"

namespace quorvale {

namespace {

constexpr std::string_view kNoHeader =
    "Header row not detected. First row should include headings like Date, Description, "
    "[Debit, Credit | Amount].";
constexpr std::string_view kIncompleteHeader =
    "Header row should include Date, Description, [Debit, Credit | Amount].";

struct Heading {
  std::string_view name;
  ColumnKind kind;
};
constexpr std::array<Heading, 6> kHeadings{{{"date", ColumnKind::Date},
                                            {"description", ColumnKind::Description},
                                            {"debit", ColumnKind::Debit},
                                            {"credit", ColumnKind::Credit},
                                            {"amount", ColumnKind::Amount},
                                            {"balance", ColumnKind::Balance}}};
constexpr std::size_t kLongestHeading = 11;

// Non-ASCII characters whose full lower-case form is ASCII: only the Kelvin sign (U+212A,
// bytes E2 84 AA) lower-cases to "k". Every other non-ASCII character lower-cases to text that
// still holds non-ASCII (U+0130 gives "i" and a combining dot), so it can match no heading.
bool lower_kelvin(std::string_view text, std::size_t at) {
  return text.substr(at, 3) == "\xE2\x84\xAA";
}

struct Header {
  std::vector<ColumnKind> kinds;
  bool has(ColumnKind kind) const { return std::ranges::find(kinds, kind) != kinds.end(); }
};

// The first field that is not UTF-8, counted from 1; 0 when all are.
std::size_t first_non_utf8_field(const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!simdjson::validate_utf8(fields[i].data(), fields[i].size())) return i + 1;
  }
  return 0;
}

std::string unclosed_quote_error(CsvRows& rows) {
  return "The statement has a quoted field that is not closed, starting on line " +
         std::to_string(rows.unclosed_quote_line());
}

// Line feeds plus one: an upper bound on the rows of a file with LF or CRLF line ends.
std::size_t count_lines(std::string_view text) {
  std::size_t lines = 1;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (const void* hit = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
    ++lines;
    at = static_cast<const char*>(hit) + 1;
  }
  return lines;
}

}  // namespace

ColumnKind classify_heading(std::string_view heading) {
  char lower[kLongestHeading];
  std::size_t length = 0;
  for (std::size_t i = 0; i < heading.size(); ++i) {
    const auto byte = static_cast<unsigned char>(heading[i]);
    char c = 0;
    if (byte < 0x80) {
      c = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    } else if (lower_kelvin(heading, i)) {
      c = 'k';
      i += 2;
    } else {
      return ColumnKind::Unknown;
    }
    if (length == kLongestHeading) return ColumnKind::Unknown;
    lower[length++] = c;
  }
  const std::string_view text(lower, length);
  for (const Heading& known : kHeadings) {
    if (known.name == text) return known.kind;
  }
  return ColumnKind::Unknown;
}

std::expected<std::string_view, std::string> get_value(std::span<const std::string_view> row,
                                                       std::span<const ColumnKind> kinds,
                                                       ColumnKind kind) {
  const auto column = std::ranges::find(kinds, kind);
  const auto position = static_cast<std::size_t>(column - kinds.begin());
  if (column == kinds.end() || position >= row.size()) {
    return std::unexpected(std::string("Unable to find value for column."));
  }
  return row[position];
}

std::expected<ledger::Decimal, std::string> parse_money_str(std::string_view text) {
  // The usual case has nothing to clean. (A plain loop: find_first_of searches the set once
  // for every character.)
  const bool plain = std::ranges::none_of(
      text, [](char c) { return c == '$' || c == ',' || c == '(' || c == ')'; });
  if (plain) {
    if (text.empty()) return ledger::Decimal{};
    auto amount = ledger::Decimal::parse_plain(text);
    if (!amount) return std::unexpected("Unable to parse amount: " + std::string(text));
    return *amount;
  }
  std::string cleaned;
  cleaned.reserve(text.size());
  for (const char c : text) {
    if (c != '$' && c != ',') cleaned += c;
  }
  if (cleaned.empty()) return ledger::Decimal{};
  if (cleaned.find('(') != std::string::npos) {
    std::string signed_text;
    signed_text.reserve(cleaned.size());
    for (const char c : cleaned) {
      if (c == '(') {
        signed_text += '-';
      } else if (c != ')') {
        signed_text += c;
      }
    }
    cleaned = std::move(signed_text);
  }
  if (cleaned.empty()) return ledger::Decimal{};
  auto amount = ledger::Decimal::parse_plain(cleaned);
  if (!amount) return std::unexpected("Unable to parse amount: " + std::string(text));
  return *amount;
}

std::expected<std::string, std::string> read_statement_text(const std::filesystem::path& path) {
  auto content = read_whole_file(path);
  if (!content) {
    if (content.error().not_regular) {
      return std::unexpected("Unable to read csv file. " + path.string() +
                             " is not a regular file");
    }
    return std::unexpected("Unable to read csv file. " + describe_os_error(content.error().code));
  }
  return std::string(std::move(*content));
}

std::expected<std::vector<ledger::Transaction>, std::string> read_transations(
    const std::filesystem::path& path, const ledger::Account& account,
    std::string_view date_pattern) {
  const auto content = read_statement_text(path);
  if (!content) return std::unexpected(content.error());
  return read_statement(*content, account, date_pattern);
}

namespace {

// The header row: the first row, every field UTF-8, naming at least the date, description and
// amount columns (one amount, or debit and credit).
std::expected<Header, std::string> read_header(CsvRows& rows, bool all_utf8,
                                               std::vector<std::string_view>& fields) {
  Header header;
  if (rows.next(fields)) {
    if (rows.unclosed_quote()) return std::unexpected(unclosed_quote_error(rows));
    if (!all_utf8) {
      if (const std::size_t bad = first_non_utf8_field(fields)) {
        return std::unexpected("Unable to read csv file. invalid UTF-8 in field " +
                               std::to_string(bad) + " of the header row (line " +
                               std::to_string(rows.line()) + ")");
      }
    }
    header.kinds.reserve(fields.size());
    for (const auto heading : fields) header.kinds.push_back(classify_heading(heading));
  }
  if (std::ranges::all_of(header.kinds, [](ColumnKind k) { return k == ColumnKind::Unknown; })) {
    return std::unexpected(std::string(kNoHeader));
  }
  const bool has_amount = header.has(ColumnKind::Amount);
  if (!header.has(ColumnKind::Date) || !header.has(ColumnKind::Description) ||
      !(has_amount || (header.has(ColumnKind::Debit) && header.has(ColumnKind::Credit)))) {
    return std::unexpected(std::string(kIncompleteHeader));
  }
  return header;
}

// A row that cannot be read fails the whole import: leaving it out would report success for a
// statement that was only partly imported.
std::expected<void, std::string> check_row(CsvRows& rows,
                                           const std::vector<std::string_view>& fields,
                                           bool all_utf8, std::size_t width) {
  if (rows.unclosed_quote()) return std::unexpected(unclosed_quote_error(rows));
  if (!all_utf8 && first_non_utf8_field(fields) != 0) {
    return std::unexpected("Line " + std::to_string(rows.line()) +
                           " of the statement is not valid UTF-8 text");
  }
  if (fields.size() != width) {
    return std::unexpected("Line " + std::to_string(rows.line()) + " of the statement has " +
                           std::to_string(fields.size()) + " fields, expected " +
                           std::to_string(width));
  }
  return {};
}

struct Posting {
  ledger::Decimal amount;
  ledger::Side side;
};

// A row's amount and side: a signed amount posts on the account's normal side (the other one
// when negative); debit and credit columns post the larger of the two on its own side.
std::expected<Posting, std::string> posting_of(std::span<const std::string_view> fields,
                                               const Header& header, ledger::Side normal) {
  const auto money = [&](ColumnKind kind) -> std::expected<ledger::Decimal, std::string> {
    const auto text = get_value(fields, header.kinds, kind);
    if (!text) return std::unexpected(text.error());
    return parse_money_str(*text);
  };
  if (header.has(ColumnKind::Amount)) {
    auto amount = money(ColumnKind::Amount);
    if (!amount) return std::unexpected(amount.error());
    return Posting{*amount, amount->is_negative() ? ledger::opposite(normal) : normal};
  }
  const auto debit = money(ColumnKind::Debit);
  if (!debit) return std::unexpected(debit.error());
  const auto credit = money(ColumnKind::Credit);
  if (!credit) return std::unexpected(credit.error());
  if (*debit > *credit) return Posting{*debit, ledger::Side::Debit};
  return Posting{*credit, ledger::Side::Credit};
}

// One row as a recorded transaction of one entry against `account`, added to `transactions`.
// Each field is found through the header's column lookup.
std::expected<void, std::string> add_row(std::span<const std::string_view> fields,
                                         const Header& header, const ledger::Account& account,
                                         std::string_view date_pattern, RandomUuids& ids,
                                         std::vector<ledger::Transaction>& transactions) {
  const auto date_text = get_value(fields, header.kinds, ColumnKind::Date);
  if (!date_text) return std::unexpected(date_text.error());
  const auto date = ledger::parse_date(*date_text, date_pattern);
  if (!date) return std::unexpected("Unable to parse date: " + date.error());
  const auto posting = posting_of(fields, header, ledger::normal_balance(account));
  if (!posting) return std::unexpected(posting.error());
  const auto description = get_value(fields, header.kinds, ColumnKind::Description);
  if (!description) return std::unexpected(description.error());

  ledger::Transaction& transaction = transactions.emplace_back();
  transaction.id = ids.next();
  transaction.status = ledger::TransactionStatus::Recorded;
  transaction.entries.emplace_back(ids.next(), transaction.id, *date, std::string(*description),
                                   account.id, posting->side, posting->amount.abs(), std::nullopt);
  return {};
}

}  // namespace

std::expected<std::vector<ledger::Transaction>, StatementError> read_statement_rows(
    std::string_view text, const ledger::Account& account, std::string_view date_pattern) {
  // Spreadsheet programs begin their CSV files with a byte-order mark; it is not part of the
  // first heading.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const bool all_utf8 = simdjson::validate_utf8(text.data(), text.size());

  CsvRows rows(text);
  std::vector<std::string_view> fields;
  const auto header = read_header(rows, all_utf8, fields);
  if (!header) return std::unexpected(StatementError{header.error(), 0});

  std::vector<ledger::Transaction> transactions;
  // About one transaction a line; growing the list row by row would move it many times over.
  transactions.reserve(count_lines(text));
  RandomUuids ids;
  while (rows.next(fields)) {
    if (auto checked = check_row(rows, fields, all_utf8, header->kinds.size()); !checked) {
      return std::unexpected(StatementError{checked.error(), 0});
    }
    if (auto added = add_row(fields, *header, account, date_pattern, ids, transactions); !added) {
      return std::unexpected(StatementError{added.error(), rows.line()});
    }
  }
  return transactions;
}

std::expected<std::vector<ledger::Transaction>, std::string> read_statement(
    std::string_view text, const ledger::Account& account, std::string_view date_pattern) {
  auto transactions = read_statement_rows(text, account, date_pattern);
  if (!transactions) return std::unexpected(std::move(transactions.error().message));
  return std::move(*transactions);
}

std::string describe(const StatementError& error) {
  if (error.line == 0) return error.message;
  return "Line " + std::to_string(error.line) + " of the statement: " + error.message;
}

}  // namespace quorvale
