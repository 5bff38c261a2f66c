// A statement on its way into the books: the reading of the file with, for each row, the
// transaction of the books it likely repeats and the account proposed for its other side; then
// the rows the user chose, booked as balanced transactions. The preview's fingerprint ties a
// choice to exactly what was shown: the file, its reading, the account, the duplicates and the
// proposals.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "statements/duplicates.hpp"
#include "statements/rules.hpp"
#include "statements/statement_reading.hpp"
#include "statements/statement_totals.hpp"

namespace quorvale::statements {

// The transaction of the books a row likely repeats, as the user sees it beside the row.
struct DuplicateView {
  DuplicateMatch match;
  ledger::Date date;
  std::string description;
  ledger::Decimal amount;  // signed as the row's: positive is money into the account
};

struct ImportPreview {
  StatementReading reading;
  std::vector<std::optional<DuplicateView>> duplicates;  // one per row
  std::vector<Proposal> proposals;                       // one per row
  StatementTotals totals;
  std::string fingerprint;
};

// The preview of the file for the account `account_id` (which must be in the books).
std::expected<ImportPreview, std::string> preview_import(const ledger::Books& books,
                                                         std::string_view bytes,
                                                         const ledger::Uuid& account_id,
                                                         const ReadingChoices& choices,
                                                         ledger::Date today);

// One chosen row: its number in the preview (from 0), and what the user changed of it.
struct ImportRowChoice {
  std::size_t row = 0;
  std::optional<ledger::Uuid> account_id;  // the other side, instead of the proposed one
  std::optional<std::string> description;  // the description to book
  std::optional<ledger::Uuid> match;  // the row is this transaction of the books: not added
};

struct ImportChoice {
  std::string fingerprint;
  std::vector<ImportRowChoice> rows;
};

struct ImportOutcome {
  std::size_t imported = 0;
  std::size_t matched = 0;
  std::size_t uncategorised = 0;  // of the imported, those booked to "Uncategorised"
};

// Books the chosen rows of the preview into the account. Each imported row is one recorded
// transaction: the statement's account debited for money in and credited for money out, the
// other side (split over the statement's categories when it splits the row) the reverse. A row
// left without an account goes to "Uncategorised", made on first need. A matched transaction
// takes the row's reference, so a later import of the same file finds it. Failures leave the
// books partly changed: the caller puts them back.
//   "The statement, its reading or the books have changed since it was previewed; preview it
//    again."
//   "Row 7 is not in the statement", "Row 2 is chosen twice",
//   "Row 3: transaction <id> is not in the books", "Row 3: the other side is the statement's
//    own account", "Row 4: transaction <id> is matched by two rows"
std::expected<ImportOutcome, std::string> import_rows(
    ledger::Books& books, const ImportPreview& preview, const ledger::Uuid& account_id,
    const ImportChoice& choice, const std::function<ledger::Uuid()>& new_id);

// The preview's answer:
// {"format","fingerprint","encoding","mapping","mapping_source","headings","samples",
//  "questions","statements","statement","rows","unread","totals"}.
void write_json(ledger::JsonWriter& w, const ImportPreview& preview);

std::expected<ImportChoice, std::string> import_choice_from(std::string_view text);

}  // namespace quorvale::statements
