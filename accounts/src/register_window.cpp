// A window on a register: the running balance is carried through every row before the window
// without copying or writing any of them, so the cost of an answer follows the window, not
// the register.
#include "ledger/register_window.hpp"

#include <algorithm>
#include <string_view>

#include "register_places.hpp"

namespace ledger {

namespace {

// Cuts a window of rows out of one account's register, with running and cleared balances carried
// to each row. index_register walks the register once and keeps both balances at regular
// intervals; register_window then either starts from a kept balance near the window or, when a
// search or date range is asked, walks the register and tests each row with RowSearch. Keys in the
// index hold a row's date and its position in the stored transactions, so an index fits only the
// books and account it was built from. A balance that cannot be carried ends the call with its
// error.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Letter case is folded for ASCII letters; other characters must match exactly.
bool holds(std::string_view text, std::string_view folded_needle) {
  // Only the text is folded here, so the needle must arrive in lower case: "ren" finds "Rent",
  // while "REN" would not.
  const auto found = std::search(text.begin(), text.end(), folded_needle.begin(),
                                 folded_needle.end(), [](char a, char b) { return fold(a) == b; });
  return found != text.end();
}

// Adds the cents' carry to a string of decimal digits.
void add_one(std::string& digits) {
  // Nines turn to zero from the right until a digit can take the one: "1299" becomes "1300", and
  // "999" runs out of digits and grows to "1000".
  for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
    if (*at != '9') {
      ++*at;
      return;
    }
    *at = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The rows the search finds: what a row shows under the description and in its amount columns,
// on a day within the range when one is asked.
class RowSearch {
 public:
  RowSearch(const Books& books, const RegisterQuery& query)
      : books_(books), account_id_(query.account_id), from_(query.from), to_(query.to) {
    needle_.reserve(query.search.size());
    for (const char c : query.search) needle_.push_back(fold(c));
  }

  bool finds(const Transaction& transaction, Date day) const {
    if ((from_ && day < *from_) || (to_ && day > *to_)) return false;
    if (needle_.empty()) return true;
    const Entry* own = nullptr;
    for (const Entry& entry : transaction.entries) {
      if (posts_to(entry, account_id_)) {
        if (own == nullptr) own = &entry;
        continue;
      }
      const auto other = books_.accounts.find(entry.account_id);
      if (holds(other == books_.accounts.end() ? "None" : other->second.name, needle_)) {
        return true;
      }
    }
    if (own == nullptr) return false;
    if (holds(own->description, needle_)) return true;
    // The search sees the amount as rounded and grouped for display: 1234.565 is found by
    // "1,234.57" but not by "1234.565".
    const std::string shown = register_amount_text(own->amount);
    if (holds(shown, needle_)) return true;
    // "1234.5" finds "1,234.50" too.
    std::string plain = shown;
    std::erase(plain, ',');
    return holds(plain, needle_);
  }

 private:
  // Both references point into the caller's books and query, which must outlive this object.
  const Books& books_;
  const Uuid& account_id_;
  std::optional<Date> from_;
  std::optional<Date> to_;
  std::string needle_;
};

// Where a window `before_today` rows above today's row starts: a walk over the dates alone
// (and the search, when there is one).
std::size_t today_start(const std::vector<Transaction>& stored,
                        const std::vector<std::uint64_t>& places, const RowSearch& search,
                        const RegisterQuery& query) {
  std::size_t matched = 0;
  for (const std::uint64_t key : places) {
    if (!search.finds(stored[position_of(key)], date_of(key))) continue;
    // Only rows the search finds are counted: with 10 of them ahead of this one and before_today
    // at 3 the window starts at 7; with 2 ahead it starts at 0.
    if (date_of(key) >= query.today) {
      return matched > *query.before_today ? matched - *query.before_today : 0;
    }
    ++matched;
  }
  return 0;
}

}  // namespace

// Rounds to cents on the decimal text, then groups the thousands. The sign is set aside first, so
// halves round away from zero: -1234.565 gives "-1,234.57".
std::string register_amount_text(const Decimal& amount) {
  const std::string plain = amount.abs().to_string();
  const auto point = plain.find('.');
  std::string whole = plain.substr(0, point);
  std::string cents = point == std::string::npos ? "" : plain.substr(point + 1);
  if (cents.size() > 2) {
    const bool up = cents[2] >= '5';
    cents.resize(2);
    if (up) {
      // Whole part and cents are joined so that a carry can cross the point: 999.995 becomes
      // "99999", then "100000", split again as "1000" and "00".
      std::string digits = whole + cents;
      add_one(digits);
      whole = digits.substr(0, digits.size() - 2);
      cents = digits.substr(digits.size() - 2);
    }
  }
  cents.resize(2, '0');
  std::string out;
  // Checked after rounding, so -0.004 shows as "0.00" without a minus.
  if (amount.is_negative() &&
      (whole.find_first_not_of('0') != std::string::npos || cents != "00")) {
    out.push_back('-');
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(whole[i]);
  }
  out.push_back('.');
  out += cents;
  return out;
}

std::expected<RegisterIndex, BooksError> index_register(const Books& books, const Uuid& account_id,
                                                        std::size_t stride) {
  const auto account = find_account(books, account_id);
  if (!account) return std::unexpected(account.error());
  // A stride of 0 is raised to 1, because the stride is a divisor both below and in copy_rows.
  RegisterIndex index{account_id,
                      // The same order as account_transactions: by the date of the first entry
                      // on the account.
                      sorted_places(books.transactions, account_id, PlacedBy::EntryOnAccount),
                      std::max<std::size_t>(stride, 1),
                      {},
                      {}};
  index.balances.reserve(index.places.size() / index.stride + 1);
  index.cleared.reserve(index.balances.capacity());
  Decimal balance = (*account)->starting_balance;
  Decimal cleared = balance;
  for (std::size_t row = 0; row < index.places.size(); ++row) {
    // Kept before the row is applied, so entry k holds the balances ahead of row k * stride. Ten
    // rows at stride 4 keep three, ahead of rows 0, 4 and 8.
    if (row % index.stride == 0) {
      index.balances.push_back(balance);
      index.cleared.push_back(cleared);
    }
    const Transaction& transaction = books.transactions[position_of(index.places[row])];
    auto carried = carry_balance(transaction, account_id, **account, balance);
    if (!carried) return std::unexpected(carried.error());
    carried = carry_cleared(transaction, account_id, **account, cleared);
    if (!carried) return std::unexpected(carried.error());
  }
  return index;
}

namespace {

// The rows of `window`, with their running balances, from the index's nearest balance before
// `first`.
std::expected<void, BooksError> copy_rows(const Books& books, const RegisterIndex& index,
                                          const Account& account, std::size_t first,
                                          std::size_t end, RegisterWindow& window) {
  const std::vector<Transaction>& stored = books.transactions;
  // Rounds down to a multiple of the stride: for first 10 and stride 4 the walk starts at 8 and
  // carries rows 8 and 9 without copying them.
  std::size_t row = first - first % index.stride;
  Decimal balance = index.balances[row / index.stride];
  Decimal cleared = index.cleared[row / index.stride];
  for (; row < end; ++row) {
    const Transaction& transaction = stored[position_of(index.places[row])];
    auto carried = row < first ? carry_balance(transaction, index.account_id, account, balance)
                               : carry_balance(window.rows.emplace_back(transaction),
                                               index.account_id, account, balance);
    if (!carried) return carried;
    carried = carry_cleared(transaction, index.account_id, account, cleared);
    if (!carried) return carried;
    // Pushed after the row is carried, so the balance includes the row itself and cleared_balances
    // lines up with rows one to one.
    if (row >= first) window.cleared_balances.push_back(cleared);
  }
  return {};
}

// The first row dated on or after `day`, when there is one.
std::optional<std::size_t> first_on_or_after(const std::vector<std::uint64_t>& places, Date day) {
  const auto found =
      std::ranges::partition_point(places, [day](std::uint64_t key) { return date_of(key) < day; });
  if (found == places.end()) return std::nullopt;
  return static_cast<std::size_t>(found - places.begin());
}

// A window without a search: every row matches, so positions come from the dates' order and
// only the rows from the nearest kept balance to the window's end are read.
std::expected<RegisterWindow, BooksError> unsearched_window(const Books& books,
                                                            const RegisterQuery& query,
                                                            const RegisterIndex& index,
                                                            const Account& account) {
  RegisterWindow window;
  window.total = index.places.size();
  window.matches = window.total;
  window.today = first_on_or_after(index.places, query.today);
  if (query.date) window.date = first_on_or_after(index.places, *query.date);
  window.start = query.start;
  if (query.before_today) {
    window.start = window.today && *window.today > *query.before_today
                       ? *window.today - *query.before_today
                       : 0;
  }
  const std::size_t first = std::min(window.start, window.total);
  // Taking the smaller of count and the rows left avoids adding count to first, which could wrap
  // for a very large count.
  const std::size_t end = first + std::min(query.count, window.total - first);
  window.rows.reserve(end - first);
  auto copied = copy_rows(books, index, account, first, end, window);
  if (!copied) return std::unexpected(copied.error());
  return window;
}

}  // namespace

std::expected<RegisterWindow, BooksError> register_window(const Books& books,
                                                          const RegisterQuery& query,
                                                          const RegisterIndex& index) {
  const auto account = find_account(books, query.account_id);
  if (!account) return std::unexpected(account.error());
  // A date range needs the full walk as well, because positions are then counted among the
  // matching rows and not among all rows.
  if (query.search.empty() && !query.from && !query.to) {
    return unsearched_window(books, query, index, **account);
  }

  const std::vector<Transaction>& stored = books.transactions;
  const std::vector<std::uint64_t>& places = index.places;
  const RowSearch search(books, query);

  RegisterWindow window;
  window.total = places.size();
  // This takes a pass of its own, because the start has to be known before the walk below can
  // decide which rows to copy.
  window.start = query.before_today ? today_start(stored, places, search, query) : query.start;
  const std::size_t end = window.start + std::min(query.count, places.size());
  Decimal balance = (*account)->starting_balance;
  Decimal cleared = balance;
  std::size_t matched = 0;
  for (const std::uint64_t key : places) {
    const Transaction& transaction = stored[position_of(key)];
    const Date day = date_of(key);
    const bool found = search.finds(transaction, day);
    if (found) {
      // Both positions count matching rows, not register rows, and stay unset when no match is
      // dated on or after the day.
      if (!window.today && day >= query.today) window.today = matched;
      if (query.date && !window.date && day >= *query.date) window.date = matched;
    }
    const bool shown = found && matched >= window.start && matched < end;
    // Rows the search leaves out still move the balance, so a shown row carries the same balance
    // as in the unfiltered register.
    auto carried = shown ? carry_balance(window.rows.emplace_back(transaction), query.account_id,
                                         **account, balance)
                         : carry_balance(transaction, query.account_id, **account, balance);
    if (!carried) return std::unexpected(carried.error());
    carried = carry_cleared(transaction, query.account_id, **account, cleared);
    if (!carried) return std::unexpected(carried.error());
    if (shown) window.cleared_balances.push_back(cleared);
    // Raised last, since up to here it is this row's own position among the matches. The walk goes
    // on past the window's end because matches has to count them all.
    if (found) ++matched;
  }
  window.matches = matched;
  return window;
}

// Builds a whole index for a single answer; a caller with several queries on unchanged books can
// build one index and use the overload above.
std::expected<RegisterWindow, BooksError> register_window(const Books& books,
                                                          const RegisterQuery& query) {
  const auto index = index_register(books, query.account_id);
  if (!index) return std::unexpected(index.error());
  return register_window(books, query, *index);
}

}  // namespace ledger
