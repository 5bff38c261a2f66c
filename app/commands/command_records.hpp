// The small records of the command layer: what `add_account`, `generate`/`end_date` and
// `update_config` carry. Ledger records travel in their own shapes (ledger/json.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ledger/date.hpp"
#include "ledger/decimal.hpp"
#include "ledger/forecast.hpp"
#include "ledger/records.hpp"
#include "ledger/register_window.hpp"
#include "ledger/report.hpp"
#include "startup/config.hpp"

namespace quorvale {

// The argument of `add_account`; read from JSON only.
struct NewAccount {
  std::string name;
  ledger::AccountType account_type{};
  ledger::Decimal starting_balance;
};

// One date in and out of the schedule commands: {"date":"2024-12-31"}.
struct DateParam {
  ledger::Date date;
};

// The range of `balance_series`: {"start":"2027-01-01","end":"2027-12-31","step":"Month"},
// the step one of "Day", "Week", "Month".
struct SeriesRangeParam {
  ledger::SeriesRange range;
};

// What a report covers: {"start":"2027-01-01","end":"2027-12-31","step":"Month",
// "projected":false,"idle":false}: the range as for `balance_series`, whether projected
// transactions count, and whether categories with no movement are listed.
struct ReportParam {
  ledger::ReportOptions options;
};

// The window of `register_rows`:
// {"account_id":"…","start":0,"count":60,"search":"rent","date":"2027-01-01","today":"2026-12-15"},
// "search", "date", "today", "before_today", "from" and "to" optional (no search, no date asked,
// today's UTC date; "before_today": N starts the window N rows above today's row instead of at
// "start"; "from" and "to" keep only the rows dated within them).
struct RegisterWindowParam {
  ledger::RegisterQuery query;
  bool today_given = false;
};

// Which of the accounts a statement file holds is meant, counted from 0: `"statement": 1`.
struct StatementNumber {
  std::size_t index = 0;
};

// The part of the configuration the page may change.
struct ConfigSettings {
  DateFormat display_date_format = DateFormat::Locale;
  std::string import_date_format;
};

// When a schedule is next due, as `next_dates` answers it:
// {"schedule_id":"…","date":"2027-01-31"}, the date "null" once the schedule has ended.
struct ScheduleDue {
  ledger::Uuid schedule_id;
  std::optional<ledger::Date> date;
};

std::string to_json(const DateParam& param);
std::string to_json(const std::vector<ScheduleDue>& dues);
// {"total":120,"matches":3,"start":0,"today":2,"date":null,"rows":[…]}, the rows in the shape
// of the `transactions` answer's.
std::string to_json(const ledger::RegisterWindow& window);

}  // namespace quorvale
