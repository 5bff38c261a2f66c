/*
 * Writes some of the command layer's records as JSON and reads others from the text a caller sent.
 * A writer builds its own string through a JsonWriter. A reader first splits the object into the
 * raw texts of its named members, then decodes them one at a time and returns at the first
 * failure, so one call reports one error.
 */
#include "command_records.hpp"

#include "command_decoders.hpp"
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
  // The array is opened and closed outside the loop, so an empty list still gives valid JSON, [].
  w.begin_array();
  for (const ScheduleDue& due : dues) {
    ledger::write_object(w, ledger::Member{"schedule_id", due.schedule_id},
                         ledger::Member{"date", due.date});
  }
  w.end_array();
  return out;
}

std::expected<NewAccount, std::string> new_account_from(std::string_view text) {
  // The positions follow the list of names: 0 is name, 1 is account_type, 2 is starting_balance.
  // Reordering the list means renumbering the reads below.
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

std::expected<DateParam, std::string> date_param_from(std::string_view text) {
  auto fields = json::members<1>(text, {"date"}, "struct DateParam");
  if (!fields) return std::unexpected(fields.error());
  auto date = ledger::from_json<ledger::Date>((*fields)[0]);
  if (!date) return std::unexpected(date.error());
  return DateParam{*date};
}

std::expected<SeriesRangeParam, std::string> series_range_from(std::string_view text) {
  auto fields = json::members<3>(text, {"start", "end", "step"}, "struct SeriesRange");
  if (!fields) return std::unexpected(fields.error());
  auto start = ledger::from_json<ledger::Date>((*fields)[0]);
  if (!start) return std::unexpected(start.error());
  auto end = ledger::from_json<ledger::Date>((*fields)[1]);
  if (!end) return std::unexpected(end.error());
  auto step_name = json::read_string((*fields)[2]);
  if (!step_name) return std::unexpected(step_name.error());
  // The step travels as its name, so it is read as a string and then looked up. For a name outside
  // the enum, the error is built from that name and the accepted ones.
  const auto step = ledger::from_name<ledger::SeriesStep>(*step_name);
  if (!step) {
    return std::unexpected(ledger::json_error::unknown_variant(
        *step_name, ledger::EnumNames<ledger::SeriesStep>::values));
  }
  return SeriesRangeParam{ledger::SeriesRange{*start, *end, *step}};
}

std::expected<ConfigSettings, std::string> config_settings_from(std::string_view text) {
  auto fields = json::members<2>(text, {"display_date_format", "import_date_format"},
                                 "struct ConfigSettings");
  if (!fields) return std::unexpected(fields.error());
  auto format_name = json::read_string((*fields)[0]);
  if (!format_name) return std::unexpected(format_name.error());
  // The display format must be one that parse_date_format accepts; the import format is kept as
  // the string the caller sent.
  auto format = parse_date_format(*format_name);
  if (!format) return std::unexpected(format.error());
  auto pattern = json::read_string((*fields)[1]);
  if (!pattern) return std::unexpected(pattern.error());
  return ConfigSettings{*format, std::move(*pattern)};
}

}  // namespace quorvale
