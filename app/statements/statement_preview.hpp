// Looking at a statement before importing it: its rows as they would be added, each marked
// when the account already holds a recorded entry like it (same date, side, amount and
// description), and a fingerprint of the file so that the chosen rows are imported only from
// the statement that was shown.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "ledger/records.hpp"

namespace quorvale {

struct StatementPreview {
  std::string fingerprint;                // statement_fingerprint: 64 hex digits
  std::vector<ledger::Transaction> rows;  // one recorded entry each, in statement order
  std::vector<bool> duplicate;            // one per row
};

// The rows chosen for import: {"fingerprint":"…","rows":[0,2,3]}, indices into the preview's
// rows.
struct StatementChoice {
  std::string fingerprint;
  std::vector<std::size_t> rows;
};

// One flag per row: whether it matches a recorded entry of `account_id` in the books. Each
// entry in the books matches at most one row, so two equal purchases on one day in the
// statement against one in the books leave the second to import.
std::vector<bool> likely_duplicates(const ledger::Books& books, const ledger::Uuid& account_id,
                                    std::span<const ledger::Transaction> rows);

// What a preview showed, as the import must find it again: the statement's bytes (32 hex
// digits), how they were read (the account and the import date format, 16) and which rows
// looked imported already (16). Any of them changed makes a chosen row mean something else.
std::string statement_fingerprint(std::string_view text, const ledger::Uuid& account_id,
                                  std::string_view date_format, const std::vector<bool>& duplicate);

// The chosen rows in statement order, or why the choice does not fit the statement as it is
// read now (`fingerprint`):
// "The statement has changed since it was previewed; preview it again."
// "The statement was previewed for another account or import date format; preview it again."
// "The books have changed since the statement was previewed (rows may be imported already);
//  preview it again."
// "Row 7 is not in the statement" (rows counted from 0, as chosen)
// "Row 2 is chosen twice"
std::expected<std::vector<ledger::Transaction>, std::string> chosen_rows(
    std::vector<ledger::Transaction> rows, std::string_view fingerprint,
    const StatementChoice& choice);

// {"fingerprint":"…","rows":[{"date","description","entry_type","amount","duplicate"}]}
void write_json(ledger::JsonWriter& w, const StatementPreview& preview);

std::expected<StatementChoice, std::string> statement_choice_from(std::string_view text);

}  // namespace quorvale
