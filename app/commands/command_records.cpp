/*
 * Writes the command layer's answers as JSON and reads its arguments from the text the caller
 * sent. The record readers split an object or array into the raw texts of its parts, decode those
 * in a fixed order and return at the first failure, so one call gives one error and no partly
 * filled value. Series and reports share one range reader, and counts go through read_count both
 * here and in Decoder. Nothing is kept between calls.
 */
#include "commands/command_records.hpp"

#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include "commands/command_decoders.hpp"
#include "ledger/json_errors.hpp"

namespace quorvale {

std::string to_json(const DateParam& param) {
  std::string out;
  ledger::JsonWriter w(out);
  ledger::write_object(w, ledger::Member{"date", param.date});
  return out;
}

std::string to_json(const std::vector<ScheduleDue>& dues) {
  std::string out;
  ledger::JsonWriter w(out);
  // Opening and closing the array outside the loop makes an empty list answer [].
  w.begin_array();
  for (const ScheduleDue& due : dues) {
    ledger::write_object(w, ledger::Member{"schedule_id", due.schedule_id},
                         ledger::Member{"date", due.date});
  }
  w.end_array();
  return out;
}

namespace {

// Writes the key in both cases, with null for an empty index, so whoever reads the answer can tell
// "no such row" from row 0.
void write_index(ledger::JsonWriter& w, std::string_view key,
                 const std::optional<std::size_t>& index) {
  w.key(key);
  if (index) {
    w.unsigned_integer(*index);
  } else {
    w.raw("null");
  }
}

}  // namespace

// A row number or count: a JSON integer from 0 up.
std::expected<std::size_t, std::string> read_count(std::string_view text,
                                                   std::string_view what_for) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: for 12.5 from_chars succeeds with 12 but stops at the point, so end
  // falls short of the text and the value is refused. It takes no minus sign or leading space here
  // either, so -1 fails too.
  if (error == std::errc{} && end == text.data() + text.size()) return value;
  const std::string what = ledger::json_error::describe(text, json::read_string(text).value_or(""));
  // An integer too large for std::size_t, such as 99999999999999999999 where that has 64 bits, is
  // the right type but not a usable value, so its error differs from the one for a string or a
  // fraction.
  if (error == std::errc::result_out_of_range) {
    return std::unexpected(ledger::json_error::invalid_value(what, what_for));
  }
  return std::unexpected(ledger::json_error::invalid_type(what, what_for));
}

std::string to_json(const ledger::RegisterWindow& window) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_object();
  w.key("total");
  w.unsigned_integer(window.total);
  w.key("matches");
  w.unsigned_integer(window.matches);
  w.key("start");
  w.unsigned_integer(window.start);
  write_index(w, "today", window.today);
  write_index(w, "date", window.date);
  w.key("rows");
  ledger::write_json(w, window.rows);
  w.key("cleared_balances");
  w.begin_array();
  for (const ledger::Decimal& cleared : window.cleared_balances) ledger::write_json(w, cleared);
  w.end_array();
  w.end_object();
  return out;
}

std::expected<RegisterWindowParam, std::string> register_window_from(std::string_view text) {
  // The code below depends on this order: fields[i] holds the text of names[i], and the first
  // three are the required ones. A new optional member belongs at the end, or the positions used
  // below shift.
  static constexpr std::array<std::string_view, 9> names{
      "account_id", "start", "count", "search", "date", "today", "before_today", "from", "to"};
  auto split = json::split_object(text, names, "struct RegisterWindow", true);
  if (!split) return std::unexpected(std::move(split.error().message));
  const auto& fields = *split;
  // For a text without count, fields[2] is empty and the error names count. This check must come
  // before the first three fields are dereferenced.
  for (std::size_t i = 0; i < 3; ++i) {
    if (!fields[i]) return std::unexpected(ledger::json_error::missing_field(names[i]));
  }
  RegisterWindowParam param;
  auto account = ledger::from_json<ledger::Uuid>(*fields[0]);
  if (!account) return std::unexpected(account.error());
  param.query.account_id = *account;
  auto start = read_count(*fields[1]);
  if (!start) return std::unexpected(start.error());
  param.query.start = *start;
  auto count = read_count(*fields[2]);
  if (!count) return std::unexpected(count.error());
  param.query.count = *count;
  // From here on a member left out is skipped, and the query keeps the default that RegisterQuery
  // gives it.
  if (fields[3]) {
    auto search = json::read_string(*fields[3]);
    if (!search) return std::unexpected(search.error());
    param.query.search = std::move(*search);
  }
  if (fields[4]) {
    auto date = ledger::from_json<ledger::Date>(*fields[4]);
    if (!date) return std::unexpected(date.error());
    param.query.date = *date;
  }
  if (fields[5]) {
    auto today = ledger::from_json<ledger::Date>(*fields[5]);
    if (!today) return std::unexpected(today.error());
    param.query.today = *today;
    // Set only when the text carried today, so a date sent by the caller can be told from one
    // still to be filled in.
    param.today_given = true;
  }
  if (fields[6]) {
    auto before = read_count(*fields[6]);
    if (!before) return std::unexpected(before.error());
    param.query.before_today = *before;
  }
  using Bound = std::pair<std::size_t, std::optional<ledger::Date>*>;
  // Bound ties a position in names to the query member it fills, through a pointer into param, so
  // both dates share one check. With only "to" given, field 7 is skipped and field 8 sets
  // query.to, leaving query.from untouched.
  for (const auto& [field, bound] : {Bound{7, &param.query.from}, Bound{8, &param.query.to}}) {
    if (!fields[field]) continue;
    auto day = ledger::from_json<ledger::Date>(*fields[field]);
    if (!day) return std::unexpected(day.error());
    *bound = *day;
  }
  return param;
}

std::expected<NewAccount, std::string> new_account_from(std::string_view text) {
  auto fields =
      json::members<3>(text, {"name", "account_type", "starting_balance"}, "struct NewAccount");
  if (!fields) return std::unexpected(fields.error());
  auto name = json::read_string((*fields)[0]);
  if (!name) return std::unexpected(name.error());
  auto type = ledger::from_json<ledger::AccountType>((*fields)[1]);
  if (!type) return std::unexpected(type.error());
  auto balance = ledger::from_json<ledger::Decimal>((*fields)[2]);
  if (!balance) return std::unexpected(balance.error());
  return NewAccount{std::move(*name), *type, *balance};
}

// All or nothing: if the third of five accounts is bad, its message is returned and the two
// already read are dropped.
std::expected<std::vector<NewAccount>, std::string> new_accounts_from(std::string_view text) {
  auto elements = json::split_array(text, "a sequence");
  if (!elements) return std::unexpected(std::move(elements.error().message));
  std::vector<NewAccount> accounts;
  accounts.reserve(elements->size());
  for (const std::string_view element : *elements) {
    auto account = new_account_from(element);
    if (!account) return std::unexpected(std::move(account.error()));
    accounts.push_back(std::move(*account));
  }
  return accounts;
}

std::expected<DateParam, std::string> date_param_from(std::string_view text) {
  auto fields = json::members<1>(text, {"date"}, "struct DateParam");
  if (!fields) return std::unexpected(fields.error());
  auto date = ledger::from_json<ledger::Date>((*fields)[0]);
  if (!date) return std::unexpected(date.error());
  return DateParam{*date};
}

namespace {

// A range's members, as `balance_series` and the reports take them.
std::expected<ledger::SeriesRange, std::string> read_range(std::string_view start_text,
                                                           std::string_view end_text,
                                                           std::string_view step_text) {
  auto start = ledger::from_json<ledger::Date>(start_text);
  if (!start) return std::unexpected(start.error());
  auto end = ledger::from_json<ledger::Date>(end_text);
  if (!end) return std::unexpected(end.error());
  auto step_name = json::read_string(step_text);
  if (!step_name) return std::unexpected(step_name.error());
  // A string that names no step is a wrong value rather than a wrong type, so the error is built
  // from the accepted names.
  const auto step = ledger::from_name<ledger::SeriesStep>(*step_name);
  if (!step) {
    return std::unexpected(ledger::json_error::unknown_variant(
        *step_name, ledger::EnumNames<ledger::SeriesStep>::values));
  }
  return ledger::SeriesRange{*start, *end, *step};
}

std::expected<bool, std::string> read_flag(std::string_view text) {
  // Only the bare words match. The quoted string "true", the number 1 and null are refused as the
  // wrong type.
  if (text == "true") return true;
  if (text == "false") return false;
  return std::unexpected(ledger::json_error::invalid_type(
      ledger::json_error::describe(text, json::read_string(text).value_or("")), "a boolean"));
}

}  // namespace

std::expected<SeriesRangeParam, std::string> series_range_from(std::string_view text) {
  auto fields = json::members<3>(text, {"start", "end", "step"}, "struct SeriesRange");
  if (!fields) return std::unexpected(fields.error());
  auto range = read_range((*fields)[0], (*fields)[1], (*fields)[2]);
  if (!range) return std::unexpected(range.error());
  return SeriesRangeParam{*range};
}

std::expected<ReportParam, std::string> report_param_from(std::string_view text) {
  auto fields =
      json::members<5>(text, {"start", "end", "step", "projected", "idle"}, "struct Report");
  if (!fields) return std::unexpected(fields.error());
  auto range = read_range((*fields)[0], (*fields)[1], (*fields)[2]);
  if (!range) return std::unexpected(range.error());
  auto projected = read_flag((*fields)[3]);
  if (!projected) return std::unexpected(projected.error());
  auto idle = read_flag((*fields)[4]);
  if (!idle) return std::unexpected(idle.error());
  // projected chooses between two Included values, while idle passes through as a bool: projected
  // false with idle true gives RecordedOnly and a last option of true.
  ledger::ReportOptions options{
      *range, *projected ? ledger::Included::RecordedAndProjected : ledger::Included::RecordedOnly,
      *idle};
  return ReportParam{options};
}

std::expected<ConfigSettings, std::string> config_settings_from(std::string_view text) {
  auto fields = json::members<2>(text, {"display_date_format", "import_date_format"},
                                 "struct ConfigSettings");
  if (!fields) return std::unexpected(fields.error());
  auto format_name = json::read_string((*fields)[0]);
  if (!format_name) return std::unexpected(format_name.error());
  // The name must be one that parse_date_format accepts; the import pattern below only has to be a
  // JSON string at this point.
  auto format = parse_date_format(*format_name);
  if (!format) return std::unexpected(format.error());
  auto pattern = json::read_string((*fields)[1]);
  if (!pattern) return std::unexpected(pattern.error());
  return ConfigSettings{*format, std::move(*pattern)};
}

}  // namespace quorvale
