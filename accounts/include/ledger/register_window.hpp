// A window on an account's register: the rows a screen shows, found without copying the rows
// around them. Rows are those of `account_transactions` (same order, same running balances),
// optionally narrowed to the rows a search text finds and to a range of dates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ledger/books.hpp"

namespace ledger {

struct RegisterQuery {
  Uuid account_id;
  std::size_t start = 0;  // the first row wanted, counted among the matching rows
  std::size_t count = 0;  // how many rows from there
  // Rows whose description, other accounts' names or amount (as the register shows it) hold
  // this text, in any letter case; empty for every row.
  std::string search;
  Date today;                // where `today` points
  std::optional<Date> date;  // where `date` points, when asked
  // When given, the window starts this many rows before `today`'s row instead (at the first
  // row when `today` points at none), so a register can open on today in one request.
  std::optional<std::size_t> before_today;
  // Only rows dated from `from` through `to` (both days included) match, when given; `today`
  // and `date` then point among those rows.
  std::optional<Date> from;
  std::optional<Date> to;
};

struct RegisterWindow {
  std::size_t total = 0;    // rows of the whole register
  std::size_t matches = 0;  // rows matching the search and the range (all without either)
  std::size_t start = 0;
  std::vector<Transaction> rows;  // copies with running balances, as account_transactions
  // The account's running cleared balance after each row (its cleared and reconciled entries
  // only), one per row.
  std::vector<Decimal> cleared_balances;
  // Among the matching rows: the first dated on or after `today` and on or after `date`;
  // none when every such row is earlier.
  std::optional<std::size_t> today;
  std::optional<std::size_t> date;

  friend bool operator==(const RegisterWindow&, const RegisterWindow&) = default;
};

std::expected<RegisterWindow, BooksError> register_window(const Books& books,
                                                          const RegisterQuery& query);

// An account's register order and its running balance every `stride` rows, so windows of a
// long register are found without sorting or summing it again. It is valid for the books it
// was made from until they change: the holder drops it on any change.
struct RegisterIndex {
  Uuid account_id;
  std::vector<std::uint64_t> places;  // the rows in register order (see register_places)
  std::size_t stride = 0;
  std::vector<Decimal> balances;  // the running balance before rows 0, stride, 2 × stride, …
  std::vector<Decimal> cleared;   // and the running cleared balance there
};

// The errors are register_window's: an unknown account, a balance too large to hold.
std::expected<RegisterIndex, BooksError> index_register(const Books& books, const Uuid& account_id,
                                                        std::size_t stride = 256);

// The same window as above, read through an index of the same books and account.
std::expected<RegisterWindow, BooksError> register_window(const Books& books,
                                                          const RegisterQuery& query,
                                                          const RegisterIndex& index);

// An amount as the register shows it: rounded to cents (halves away from zero), thousands
// grouped with commas, a leading minus: "-1,234.50".
std::string register_amount_text(const Decimal& amount);

}  // namespace ledger
