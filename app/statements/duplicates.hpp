// Imported rows the books already hold, found as a person would: the same FITID, or the same
// account, side and amount within a few days with descriptions naming the same payee
// ("Safeway 61.04" entered by hand, "SAFEWAY #1552" from the bank). Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ledger/books.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements {

enum class DuplicateKind : std::uint8_t {
  Fitid,   // the books keep the row's own FITID: certainly the same transaction
  Likely,  // same side and amount within the window, same payee
};

struct DuplicateMatch {
  ledger::Uuid transaction_id;  // the transaction in the books the row repeats
  DuplicateKind kind = DuplicateKind::Likely;
};

inline constexpr int kDuplicateWindowDays = 3;

// For each row (in order), the transaction of the books it repeats, or none. A transaction is
// matched by one row at most, so two equal purchases on one day are both kept when the books
// hold only one. A transaction that keeps a different FITID is a different bank record.
std::vector<std::optional<DuplicateMatch>> find_duplicates(const ledger::Books& books,
                                                           std::span<const StatementRow> rows,
                                                           const ledger::Uuid& statement_account,
                                                           int window_days = kDuplicateWindowDays);

}  // namespace quorvale::statements
