// The one JSON shape of each record: written compactly with keys in a fixed order, read with
// keys in any order (unknown keys ignored). Reading errors use the words of json_errors.hpp:
// "missing field `name`", "duplicate field `id`",
// "unknown variant `asset`, expected one of `Asset`, `Liability`, `Revenue`, `Expense`, `Equity`".
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ledger/books.hpp"
#include "ledger/forecast.hpp"
#include "ledger/records.hpp"
#include "ledger/report.hpp"

namespace ledger {

// A small streaming writer into one buffer; a sink may drain the buffer when it grows
// (the books file is streamed through a reused buffer).
class JsonWriter {
 public:
  // Called with the buffer once it holds at least `drain_at` bytes, at a record boundary;
  // it takes the bytes out (and clears the buffer).
  using Drain = std::function<void(std::string& buffer)>;

  explicit JsonWriter(std::string& out) : out_(out) {}
  JsonWriter(std::string& out, Drain drain, std::size_t drain_at);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);     // writes the separator if needed, then "name":
  void string(std::string_view text);  // escaped as JSON requires
  void raw(std::string_view json);     // an already-encoded value
  void boolean(bool value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);

  // A record boundary: drains the buffer when it has grown past the threshold.
  void checkpoint();

  std::string& buffer() { return out_; }

 private:
  void separate();
  std::string& out_;
  Drain drain_;
  std::size_t drain_at_ = 0;
  bool need_comma_ = false;
};

// Writers: one per record, the only place its shape is written.
void write_json(JsonWriter& w, const Uuid& value);
void write_json(JsonWriter& w, const Decimal& value);  // a string, scale kept
void write_json(JsonWriter& w, const Date& value);     // "2023-01-05"
void write_json_optional_date(JsonWriter& w, const std::optional<Date>& value);  // "null" string
void write_json(JsonWriter& w, AccountType value);
void write_json(JsonWriter& w, Side value);
void write_json(JsonWriter& w, TransactionStatus value);
void write_json(JsonWriter& w, EntryMark value);
void write_json(JsonWriter& w, ScheduleEnum value);
void write_json(JsonWriter& w, const Account& value);
void write_json(JsonWriter& w, const StatementMapping& value);
void write_json(JsonWriter& w, const Entry& value);
void write_json(JsonWriter& w, const Transaction& value);
void write_json(JsonWriter& w, const ScheduleEntry& value);
void write_json(JsonWriter& w, const Schedule& value);
void write_json(JsonWriter& w, const Settings& value);
void write_json(JsonWriter& w, NumberFormat value);
void write_json(JsonWriter& w, const Scheduler& value);
void write_json(JsonWriter& w, const Books& value);
void write_json(JsonWriter& w, TextMatch value);
void write_json(JsonWriter& w, MoneyWay value);
void write_json(JsonWriter& w, const Rule& value);
void write_json(JsonWriter& w, const Budget& value);
// Forecast answers (forecast_json.cpp): {"account_id","today","projected","lowest","highest"}
// with {"date","balance"} points, {"ends","balances","flows"}, and one account's
// {"account_id","starting_balance","today","points","lowest"} with {"date","balance","projected"}.
void write_json(JsonWriter& w, const DatedBalance& value);
void write_json(JsonWriter& w, const AccountBalances& value);
void write_json(JsonWriter& w, const AccountSeries& value);
void write_json(JsonWriter& w, const AccountFlows& value);
void write_json(JsonWriter& w, const BalanceSeries& value);
void write_json(JsonWriter& w, const BalancePoint& value);
void write_json(JsonWriter& w, const BalancePoints& value);
// Report answers (report_json.cpp): {"ends","expenses","revenues"}, each section
// {"lines","totals","total","average"} with lines {"account_id","amounts","total","average"};
// net worth points {"date","assets","liabilities","net_worth"}; both together
// {"categories","net_worth"}.
void write_json(JsonWriter& w, const CategoryLine& value);
void write_json(JsonWriter& w, const CategorySection& value);
void write_json(JsonWriter& w, const CategoryReport& value);
void write_json(JsonWriter& w, const NetWorthPoint& value);
void write_json(JsonWriter& w, const FullReport& value);

template <class T>
void write_json(JsonWriter& w, const std::vector<T>& values) {
  w.begin_array();
  for (const auto& v : values) write_json(w, v);
  w.end_array();
}

// One member of an object being written: its key and its value.
template <class T>
struct Member {
  std::string_view key;
  const T& value;
};
template <class T>
Member(std::string_view, const T&) -> Member<T>;

// A value as its member holds it: text as a JSON string, numbers and booleans as themselves,
// an optional date as write_json_optional_date writes it, anything else through write_json.
template <class T>
void write_value(JsonWriter& w, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    w.boolean(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    w.string(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    w.integer(value);
  } else if constexpr (std::is_integral_v<T>) {
    w.unsigned_integer(value);
  } else if constexpr (std::is_same_v<T, std::optional<Date>>) {
    write_json_optional_date(w, value);
  } else {
    write_json(w, value);
  }
}

// An object of these members, in this order: write_object(w, Member{"id", id}, ...).
template <class... T>
void write_object(JsonWriter& w, const Member<T>&... members) {
  w.begin_object();
  ((w.key(members.key), write_value(w, members.value)), ...);
  w.end_object();
}

template <class T>
std::string to_json(const T& value) {
  std::string out;
  JsonWriter w(out);
  write_json(w, value);
  return out;
}

// Readers: parse one JSON text holding exactly one value of the type. Supported for text
// (std::string), Uuid, Decimal, Date, the four enumerations, Account, StatementMapping, Entry,
// Transaction, ScheduleEntry, Schedule, Settings, Scheduler, Rule, Books, and std::vector of the
// records. An amount may also be a JSON number, read from its digits without floating point (a
// fraction as its shortest text). The error text describes the problem; for Books it ends with " at
// line L column C".
template <class T>
std::expected<T, std::string> from_json(std::string_view json);

}  // namespace ledger
