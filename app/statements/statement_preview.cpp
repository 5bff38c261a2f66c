/*
 * Marks the statement rows that the books seem to hold already, fingerprints what was shown and
 * later picks out the rows the user chose. The fingerprint joins three hashes, of the text, of the
 * account with the date format, and of the duplicate flags, so that a mismatch can be told apart
 * by its position and answered with its own message. Rows are known by their index from 0, both in
 * the preview written as JSON and in the choice read back. The books are only read here.
 */
#include "statements/statement_preview.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>

#include "commands/json_fields.hpp"
#include "ledger/json_errors.hpp"
#include "statements/part_hash.hpp"

namespace quorvale {

namespace {

// What makes two one-entry postings the same: date, side, amount by value ("4.5" and "4.50"
// are one amount) and description.
std::string match_key(const ledger::Entry& entry) {
  // The description comes last, so blanks inside it cannot be confused with those between the
  // parts.
  std::string key;
  entry.date.append_to(key);
  key += name_of(entry.entry_type);
  key += ' ';
  std::string amount = entry.amount.abs().to_string();
  // Zeros are cut only behind a decimal point: "4.50" becomes "4.5" and "4.00" becomes "4", while
  // "100" must keep its zeros. The loop stops at the point at the latest.
  if (amount.find('.') != std::string::npos) {
    while (amount.back() == '0') amount.pop_back();
    if (amount.back() == '.') amount.pop_back();
  }
  key += amount;
  key += ' ';
  key += entry.description;
  return key;
}

}  // namespace

std::vector<bool> likely_duplicates(const ledger::Books& books, const ledger::Uuid& account_id,
                                    std::span<const ledger::Transaction> rows) {
  // Counts postings per key instead of only noting them. With one coffee of 3.00 recorded and two
  // such rows on the same day, the first row is flagged and the second stays new.
  std::unordered_map<std::string, std::size_t> recorded;
  for (const auto& transaction : ledger::transactions(books)) {
    if (transaction.status != ledger::TransactionStatus::Recorded) continue;
    for (const auto& entry : transaction.entries) {
      if (entry.account_id == account_id) ++recorded[match_key(entry)];
    }
  }
  std::vector<bool> duplicate(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row without entries has nothing to compare and keeps false; the others are judged by their
    // first entry alone.
    if (rows[i].entries.empty()) continue;
    const auto found = recorded.find(match_key(rows[i].entries.front()));
    if (found == recorded.end() || found->second == 0) continue;
    // Each flagged row uses up one recorded posting, so flags never outnumber the postings they
    // rest on.
    --found->second;
    duplicate[i] = true;
  }
  return duplicate;
}

namespace {

// N is half the number of hex digits returned, hence the divisions by two at the calls.
template <std::size_t N>
std::string hex_hash(std::initializer_list<std::string_view> parts) {
  statements::PartHash hash(N);
  for (const std::string_view part : parts) hash.add(part);
  return hash.hex();
}

// These widths are also where chosen_rows cuts the fingerprint: digits 0 to 31 for the text, 32 to
// 47 for the account and date format, the rest for the flags. Writing and cutting must change
// together.
constexpr std::size_t kStatementDigits = 32;
constexpr std::size_t kReadingDigits = 16;

}  // namespace

std::string statement_fingerprint(std::string_view text, const ledger::Uuid& account_id,
                                  std::string_view date_format,
                                  const std::vector<bool>& duplicate) {
  // One character per row, so flags of no, yes, no give "010". Importing a row that was new turns
  // its flag, and with it the last part of the hash.
  std::string flags;
  flags.reserve(duplicate.size());
  for (const bool flag : duplicate) flags += flag ? '1' : '0';
  return hex_hash<kStatementDigits / 2>({text}) +
         hex_hash<kReadingDigits / 2>({account_id.to_string(), date_format}) + hex_hash<8>({flags});
}

// Checks from the widest cause to the narrowest, since another text often changes the flags as
// well and should be reported as another text. The rows are taken by value so that the chosen ones
// can be moved out.
std::expected<std::vector<ledger::Transaction>, std::string> chosen_rows(
    std::vector<ledger::Transaction> rows, std::string_view fingerprint,
    const StatementChoice& choice) {
  // substr throws when the start lies beyond the end; a short string gives an empty part instead.
  const auto part = [](std::string_view whole, std::size_t from, std::size_t size) {
    return whole.size() < from ? std::string_view() : whole.substr(from, size);
  };
  const std::string_view given = choice.fingerprint;
  // A fingerprint of the wrong length is refused here, so the later comparisons work on equal
  // lengths.
  if (given.size() != fingerprint.size() ||
      part(given, 0, kStatementDigits) != part(fingerprint, 0, kStatementDigits)) {
    return std::unexpected(
        std::string("The statement has changed since it was previewed; preview it again."));
  }
  if (part(given, kStatementDigits, kReadingDigits) !=
      part(fingerprint, kStatementDigits, kReadingDigits)) {
    return std::unexpected(
        std::string("The statement was previewed for another account or import date format; "
                    "preview it again."));
  }
  // Sending the same choice twice lands here: its rows now match what the first one imported.
  if (given != fingerprint) {
    return std::unexpected(
        std::string("The books have changed since the statement was previewed (rows may be "
                    "imported already); preview it again."));
  }
  std::vector<bool> taken(rows.size(), false);
  for (const std::size_t row : choice.rows) {
    if (row >= rows.size()) {
      return std::unexpected("Row " + std::to_string(row) + " is not in the statement");
    }
    if (taken[row]) return std::unexpected("Row " + std::to_string(row) + " is chosen twice");
    taken[row] = true;
  }
  std::vector<ledger::Transaction> chosen;
  chosen.reserve(choice.rows.size());
  // Walks the rows, not the choice, so a choice of 5, 2 returns row 2 before row 5.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (taken[i]) chosen.push_back(std::move(rows[i]));
  }
  return chosen;
}

void write_json(ledger::JsonWriter& w, const StatementPreview& preview) {
  w.begin_object();
  w.key("fingerprint");
  w.string(preview.fingerprint);
  w.key("rows");
  w.begin_array();
  for (std::size_t i = 0; i < preview.rows.size(); ++i) {
    // Every previewed row needs at least one entry, because front() on an empty list is undefined.
    const ledger::Entry& entry = preview.rows[i].entries.front();
    ledger::write_object(
        w, ledger::Member{"date", entry.date}, ledger::Member{"description", entry.description},
        ledger::Member{"entry_type", entry.entry_type}, ledger::Member{"amount", entry.amount},
        ledger::Member{"duplicate", static_cast<bool>(preview.duplicate[i])});
  }
  w.end_array();
  w.end_object();
}

std::expected<StatementChoice, std::string> statement_choice_from(std::string_view text) {
  auto fields = json::members<2>(text, {"fingerprint", "rows"}, "struct StatementChoice");
  if (!fields) return std::unexpected(fields.error());
  StatementChoice choice;
  auto fingerprint = json::read_string((*fields)[0]);
  if (!fingerprint) return std::unexpected(fingerprint.error());
  choice.fingerprint = std::move(*fingerprint);
  auto elements = json::split_array((*fields)[1], "a sequence");
  if (!elements) return std::unexpected(std::move(elements.error().message));
  choice.rows.reserve(elements->size());
  for (const std::string_view element : *elements) {
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(element.data(), element.data() + element.size(), row);
    // Digits must fill the whole element: "12" is read as 12, while "1.5", "-1" and numbers beyond
    // size_t are refused. Whether the row exists is left to chosen_rows.
    if (error != std::errc{} || end != element.data() + element.size()) {
      // A row number is never text; a string is named by its text between the quotes.
      const bool quoted = element.size() >= 2 && element.front() == '"';
      const auto text = quoted ? element.substr(1, element.size() - 2) : element;
      return std::unexpected(ledger::json_error::invalid_type(
          ledger::json_error::describe(element, text), "a row number"));
    }
    choice.rows.push_back(row);
  }
  return choice;
}

}  // namespace quorvale
