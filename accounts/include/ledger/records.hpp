// The records every part of Quorvale exchanges: accounts, transactions of debit and credit
// entries, and schedules (recurring transaction templates). Each has one JSON shape (json.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/date.hpp"
#include "ledger/decimal.hpp"
#include "ledger/error.hpp"
#include "ledger/statement_mapping.hpp"
#include "ledger/uuid.hpp"

namespace ledger {

// Ordinal order matters: the account list sorts by it.
enum class AccountType : std::uint8_t { Asset, Liability, Revenue, Expense, Equity };
enum class Side : std::uint8_t { Debit, Credit };
enum class TransactionStatus : std::uint8_t { Projected, Recorded };
// How far the bank has confirmed an entry: not yet, on a statement, or in a finished
// reconciliation against a statement's closing balance.
enum class EntryMark : std::uint8_t { Uncleared, Cleared, Reconciled };
enum class ScheduleEnum : std::uint8_t {
  Days,
  Weeks,
  Months,
  Years
};  // unit of a schedule's period

// Each enumeration's type name and its values' names in ordinal order: the one spelling of
// them in JSON (reading and writing), in reading errors and in console lines.
template <class E>
struct EnumNames;
template <>
struct EnumNames<AccountType> {
  static constexpr std::string_view type = "AccountType";
  static constexpr std::array<std::string_view, 5> values{"Asset", "Liability", "Revenue",
                                                          "Expense", "Equity"};
};
template <>
struct EnumNames<Side> {
  static constexpr std::string_view type = "Side";
  static constexpr std::array<std::string_view, 2> values{"Debit", "Credit"};
};
template <>
struct EnumNames<TransactionStatus> {
  static constexpr std::string_view type = "TransactionStatus";
  static constexpr std::array<std::string_view, 2> values{"Projected", "Recorded"};
};
template <>
struct EnumNames<EntryMark> {
  static constexpr std::string_view type = "EntryMark";
  static constexpr std::array<std::string_view, 3> values{"Uncleared", "Cleared", "Reconciled"};
};
template <>
struct EnumNames<ScheduleEnum> {
  static constexpr std::string_view type = "ScheduleEnum";
  static constexpr std::array<std::string_view, 4> values{"Days", "Weeks", "Months", "Years"};
};

template <class E>
constexpr std::string_view name_of(E value) {
  return EnumNames<E>::values[static_cast<std::size_t>(value)];
}

// The value with this exact name; none for any other text.
template <class E>
constexpr std::optional<E> from_name(std::string_view name) {
  const auto& names = EnumNames<E>::values;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

Side opposite(Side side);

struct Account {
  Uuid id;                     // key of the books' account map
  std::string name;            // display name; second sort key of the account list
  AccountType account_type{};  // first sort key; decides the normal balance
  Decimal balance;             // stored as given; never computed by the ledger
  Decimal starting_balance;    // every running balance of the account starts here
  // How the account's bank statements read; written only when the user has confirmed one.
  std::optional<StatementMapping> statement_mapping{};
  // The last finished reconciliation: its statement date and the closing balance it agreed
  // with. Written only once the account has been reconciled.
  std::optional<Date> reconciled_date{};
  std::optional<Decimal> reconciled_balance{};
  // The closing balance and date of the last imported statement that gave one, offered when
  // the account is next reconciled. Written only once a statement has given one.
  std::optional<Date> statement_date{};
  std::optional<Decimal> statement_balance{};

  friend bool operator==(const Account&, const Account&) = default;
};

// The side on which the account's balance grows: Debit for Asset and Expense, else Credit.
Side normal_balance(const Account& account);

struct Entry {
  Uuid id;
  Uuid transaction_id;  // not checked against the enclosing transaction
  Date date;            // a transaction is dated by its first entry
  std::string description;
  Uuid account_id;  // the account it posts to
  Side entry_type{};
  Decimal amount;                  // sign not checked
  std::optional<Decimal> balance;  // running balance; set only on register copies
  EntryMark mark{};                // written only when not Uncleared
  // Set together on a reconciled entry: the statement date of the reconciliation that took
  // it, and what it then added to the account's balance, so a later change of it shows.
  std::optional<Date> reconciled_on{};
  std::optional<Decimal> reconciled_amount{};

  friend bool operator==(const Entry&, const Entry&) = default;
};

// Applies the entry to a running balance: plus on the account's normal side, minus on the
// other. Returns the new balance; overflow is an error naming the account.
std::expected<Decimal, BooksError> next_balance(const Entry& entry, const Decimal& balance,
                                                const Account& account);
// next_balance, also stored in entry.balance.
std::expected<Decimal, BooksError> update_balance(Entry& entry, const Decimal& balance,
                                                  const Account& account);

struct Transaction {
  Uuid id;
  std::vector<Entry> entries;  // order preserved; the first entry dates the transaction
  TransactionStatus status{};
  std::optional<Uuid> schedule_id;   // the schedule that generated it; none when hand-entered
  std::optional<std::string> fitid;  // the bank's identifier of the imported row (OFX FITID)

  friend bool operator==(const Transaction&, const Transaction&) = default;
};

struct ScheduleEntry {
  Uuid schedule_id;  // not checked
  std::string description;
  Uuid account_id;
  Side entry_type{};
  Decimal amount;

  friend bool operator==(const ScheduleEntry&, const ScheduleEntry&) = default;
};

struct Schedule {
  Uuid id;
  std::string name;
  ScheduleEnum period{};
  std::int64_t frequency = 1;          // units between occurrences
  Date start_date;                     // first occurrence; reference day of month
  std::optional<Date> end_date;        // no occurrence after it; none = open-ended
  std::optional<Date> last_date;       // latest generated occurrence; none = nothing yet
  std::vector<ScheduleEntry> entries;  // template of each occurrence

  friend bool operator==(const Schedule&, const Schedule&) = default;
};

// Date of the next occurrence; an error when it would leave the calendar range.
std::expected<Date, std::string> get_next_date(const Schedule& schedule);

// The date of the next occurrence still to come: none once the schedule has ended (the next
// date is past its own end_date), leaves the calendar range, or the frequency is below 1.
std::optional<Date> next_due(const Schedule& schedule);

// The next occurrence if due by end_date (and by the schedule's own end_date), advancing
// last_date; none otherwise (also when the next date leaves the calendar range or the
// frequency is below 1, so generation always ends).
std::optional<Transaction> schedule_next(Schedule& schedule, Date end_date);

}  // namespace ledger
