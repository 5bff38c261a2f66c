/*
 * Turns QIF text into one statement per account. read_qif() first gathers the lines into records,
 * each tagged with the account in force. It then settles one day/month order, from the caller's
 * choice or from the dates of all records, and only after that converts each record through
 * read_row(), since an ambiguous date cannot be read on its own. A record that fails becomes an
 * unread line with its reason; only a text without any section header fails the whole read.
 */
#include "statements/qif_reader.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace quorvale::statements {

namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// `text` is a view into the text given to read_qif(), which must outlive the lines and the records
// holding them.
struct Line {
  std::size_t number = 0;
  std::string_view text;
};

// Accepts LF, CRLF and lone CR line ends. Blank lines are returned too, so that the numbers stay
// those of the file.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t number = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({number++, text.substr(start, end - start)});
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// None holds only until the first section header; records under Other are gathered and then
// dropped.
enum class Section { None, Transactions, Investments, Accounts, Other };

Section section_of(std::string_view header) {
  const std::string name = lower(trim(header));
  if (name == "!account") return Section::Accounts;
  if (!name.starts_with("!type:")) return Section::Other;  // !Option:AutoSwitch and the like
  const std::string type(trim(std::string_view(name).substr(6)));
  if (type == "bank" || type == "cash" || type == "ccard" || type == "oth a" || type == "oth l") {
    return Section::Transactions;
  }
  if (type == "invst") return Section::Investments;
  return Section::Other;  // category, class and memorised lists: not statement rows
}

// One record (the lines up to "^") with the account it belongs to.
struct Record {
  std::size_t line = 0;
  std::string account;
  bool investment = false;
  std::vector<Line> fields;
};

// A date as written: either year first (ISO) or two numbers and a year.
struct WrittenDate {
  bool year_first = false;
  DatePair pair;
  int year = 0;
  bool two_digit_year = false;
  bool apostrophe = false;  // 1/2'24: Quicken's mark of a year in the 2000s
};

// Finds the three numbers without deciding which of the first two is the month, as that needs the
// whole file's order. Ranges are not checked here.
std::optional<WrittenDate> scan_date(std::string_view text) {
  std::vector<std::string_view> numbers;
  std::vector<char> separators;  // the first character before each number after the first
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      std::size_t end = i;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      numbers.push_back(text.substr(i, end - i));
      i = end;
      continue;
    }
    // Runs of separators are allowed: "1/ 2'24" scans like "1/2'24", and only the first mark of
    // each run is kept.
    if (std::string_view("/-.' ").find(text[i]) == std::string_view::npos) return std::nullopt;
    if (separators.size() < numbers.size()) separators.push_back(text[i]);
    ++i;
  }
  // The limit of four digits also keeps to_int from overflowing.
  if (numbers.size() != 3 ||
      std::any_of(numbers.begin(), numbers.end(), [](auto n) { return n.size() > 4; })) {
    return std::nullopt;
  }
  const auto to_int = [](std::string_view n) {
    int v = 0;
    for (char c : n) v = v * 10 + (c - '0');
    return v;
  };
  WrittenDate date;
  if (numbers[0].size() == 4) {
    date.year_first = true;
    date.year = to_int(numbers[0]);
    date.pair = {to_int(numbers[1]), to_int(numbers[2])};
    return date;
  }
  if (numbers[0].size() > 2 || numbers[1].size() > 2 || numbers[2].size() == 3) return std::nullopt;
  date.pair = {to_int(numbers[0]), to_int(numbers[1])};
  date.year = to_int(numbers[2]);
  // A single digit counts too: in 1/2'5 the year is read as 5 and becomes 2005.
  date.two_digit_year = numbers[2].size() <= 2;
  date.apostrophe = separators.size() == 2 && separators[1] == '\'';
  return date;
}

int full_year(const WrittenDate& date, const ledger::Date& today) {
  if (!date.two_digit_year) return date.year;
  if (date.apostrophe) return 2000 + date.year;
  // The latest year with these last two digits that is not past next year.
  int year = (today.year() + 1) / 100 * 100 + date.year;
  // With today in 2024 the limit is 2025: "25" gives 2025 and stays, while "26" gives 2026, which
  // is past the limit, and becomes 1926.
  if (year > today.year() + 1) year -= 100;
  return year;
}

std::expected<ledger::Date, std::string> read_date(std::string_view text, DayMonthOrder order,
                                                   const ledger::Date& today) {
  const auto written = scan_date(text);
  if (!written) return std::unexpected("Unable to read date: " + std::string(text));
  if (written->year_first) {
    const auto date =
        ledger::Date::from_ymd(written->year, written->pair.first, written->pair.second);
    if (!date) return std::unexpected("Unable to read date: " + std::string(text));
    return *date;
  }
  const auto month_day = month_and_day(written->pair, order);
  const char* order_name = order == DayMonthOrder::MonthFirst ? "month/day" : "day/month";
  // A date that does not fit the order is refused, not tried the other way round; otherwise rows
  // of one file could be read in different orders.
  if (!month_day) {
    return std::unexpected("Date does not fit the file's " + std::string(order_name) +
                           " order: " + std::string(text));
  }
  const auto date =
      ledger::Date::from_ymd(full_year(*written, today), month_day->month, month_day->day);
  if (!date) return std::unexpected("Unable to read date: " + std::string(text));
  return *date;
}

std::string record_text(const Record& record) {
  std::string text;
  for (const Line& field : record.fields) {
    if (!text.empty()) text += ' ';
    text += field.text;
  }
  return text;
}

// A record as a row, or the reason it is not one.
std::expected<StatementRow, std::string> read_row(const Record& record, DayMonthOrder order,
                                                  const ledger::Date& today) {
  if (record.investment) return std::unexpected("Investment records are not read");
  StatementRow row;
  row.line = record.line;
  std::optional<std::string_view> date_text;
  std::optional<std::string_view> total_text;
  std::optional<std::string_view> upper_total_text;
  // Kept in step with row.splits: each S line adds an entry to both, so index i is the same split
  // in the two lists. An entry stays empty until its $ line.
  std::vector<std::optional<std::string_view>> split_amounts;
  for (const Line& field : record.fields) {
    const char code = field.text.empty() ? ' ' : field.text.front();
    const std::string_view value = trim(field.text.substr(field.text.empty() ? 0 : 1));
    switch (code) {
      case 'D': date_text = value; break;
      case 'T': total_text = value; break;
      case 'U': upper_total_text = value; break;
      case 'P': row.description = value; break;
      case 'M': row.memo = value; break;
      case 'N': row.reference = value; break;
      case 'L': row.category = value; break;
      case 'S':
        row.splits.push_back({std::string(value), {}, {}});
        split_amounts.emplace_back();
        break;
      case 'E':
        // E and $ lines belong to the latest S, so one that comes first has nothing to attach to.
        if (row.splits.empty()) return std::unexpected("Split memo before its split");
        row.splits.back().memo = value;
        break;
      case '$':
        if (row.splits.empty()) return std::unexpected("Split amount before its split");
        split_amounts.back() = value;
        break;
      default: break;  // cleared mark, address lines, percentages: nothing booked depends on them
    }
  }
  if (!date_text) return std::unexpected("No date");
  const auto date = read_date(*date_text, order, today);
  if (!date) return std::unexpected(date.error());
  row.date = *date;
  // U is only a fallback: when both totals are present, T is used wherever it stands in the
  // record.
  if (!total_text) total_text = upper_total_text;
  if (!total_text) return std::unexpected("No amount");
  const auto amount = parse_qif_amount(*total_text);
  if (!amount) return std::unexpected("Unable to parse amount: " + std::string(*total_text));
  row.amount = *amount;
  // With no payee the memo becomes the description, and the memo is left empty.
  if (row.description.empty()) std::swap(row.description, row.memo);

  if (!row.splits.empty()) {
    ledger::Decimal sum;
    for (std::size_t i = 0; i < row.splits.size(); ++i) {
      if (!split_amounts[i]) return std::unexpected("Split without an amount");
      const auto part = parse_qif_amount(*split_amounts[i]);
      if (!part)
        return std::unexpected("Unable to parse amount: " + std::string(*split_amounts[i]));
      row.splits[i].amount = *part;
      const auto next = ledger::add(sum, *part);
      if (!next) return std::unexpected("The splits' total is too large");
      sum = *next;
    }
    // The parts must match the total exactly: splits of -60.00 and -39.99 under a total of -100.00
    // refuse the whole record.
    if (sum != row.amount) {
      return std::unexpected("The splits total " + sum.to_string() + ", the transaction " +
                             row.amount.to_string());
    }
  }
  return row;
}

}  // namespace

// Strips blanks and dollar signs, then settles which of comma and point is the decimal mark before
// parse_plain() sees the text. For example "$ 1.234,56" loses its point and ends as "1234.56".
std::optional<ledger::Decimal> parse_qif_amount(std::string_view text) {
  std::string plain;
  for (char c : trim(text)) {
    if (c != ' ' && c != '$') plain += c;
  }
  const auto comma = plain.rfind(',');
  const auto point = plain.rfind('.');
  const auto drop = [&](char c) { std::erase(plain, c); };
  if (comma != std::string::npos && point != std::string::npos) {
    // The later mark is the decimal one.
    if (comma > point) {
      drop('.');
      std::replace(plain.begin(), plain.end(), ',', '.');
    } else {
      drop(',');
    }
  } else if (comma != std::string::npos) {
    // "12,50" has two characters after its comma and becomes "12.50"; "1,234" has three and
    // "1,234,567" has two commas, so both lose their commas as thousands marks.
    const bool one_comma = plain.find(',') == comma;
    if (one_comma && plain.size() - comma - 1 != 3) {
      plain[comma] = '.';
    } else {
      drop(',');
    }
  }
  // Blank text or a bare "$" is no amount, not zero.
  if (plain.empty()) return std::nullopt;
  const auto amount = ledger::Decimal::parse_plain(plain);
  if (!amount) return std::nullopt;
  return *amount;
}

std::expected<QifFile, std::string> read_qif(std::string_view text, const QifOptions& options) {
  // With the byte-order mark left on, the first line would not start with "!" and its header would
  // be missed.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Record> records;
  std::string account;
  bool any_header = false;
  Section section = Section::None;
  Record current;
  std::vector<UnreadLine> stray;  // lines before any section header

  // Closes the record in `current` according to the section it was gathered in, so it must run
  // before `section` changes. An account block only sets the name for the records after it.
  const auto finish_record = [&] {
    if (current.fields.empty()) return;
    if (section == Section::Accounts) {
      for (const Line& field : current.fields) {
        if (field.text.starts_with('N')) account = trim(field.text.substr(1));
      }
    } else if (section == Section::Transactions || section == Section::Investments) {
      current.account = account;
      current.investment = section == Section::Investments;
      records.push_back(std::move(current));
    }
    current = Record{};
  };

  for (const Line& line : split_lines(text)) {
    if (trim(line.text).empty()) continue;
    if (line.text.starts_with('!')) {
      // A header also ends a record that had no "^".
      finish_record();
      const Section next = section_of(line.text);
      // Option lines (!Option:AutoSwitch) do not end the section they sit in.
      if (next != Section::Other || lower(line.text).starts_with("!type:")) section = next;
      any_header = true;
      continue;
    }
    if (section == Section::None) {
      stray.push_back({line.number, std::string(line.text), "Not inside a QIF section"});
      continue;
    }
    if (line.text.starts_with('^')) {
      finish_record();
      continue;
    }
    if (current.fields.empty()) current.line = line.number;
    current.fields.push_back(line);
  }
  // The last record may lack its "^".
  finish_record();
  if (!any_header) {
    return std::unexpected("The file has no QIF section header such as !Type:Bank");
  }

  QifFile file;
  if (options.order) {
    file.dates = {*options.order, false};
  } else {
    // Collected from all records, investment ones included, before any row is read: 03/04/24 fits
    // both orders, but 25/04/24 elsewhere fits only day first. Year-first dates say nothing about
    // the order.
    std::vector<DatePair> pairs;
    for (const Record& record : records) {
      for (const Line& field : record.fields) {
        if (!field.text.starts_with('D')) continue;
        const auto written = scan_date(field.text.substr(1));
        if (written && !written->year_first) pairs.push_back(written->pair);
      }
    }
    file.dates = decide_day_month_order(pairs);
  }

  std::map<std::string, std::size_t> statement_of;  // account name -> index in the file's list
  // The returned reference holds only until the next call, which may grow the list and move its
  // statements.
  const auto statement_for = [&](const std::string& name) -> Statement& {
    const auto [at, added] = statement_of.emplace(name, file.statements.size());
    if (added) {
      file.statements.emplace_back();
      file.statements.back().account = name;
    }
    return file.statements[at->second];
  };
  for (const Record& record : records) {
    Statement& statement = statement_for(record.account);
    auto row = read_row(record, file.dates.order, options.today);
    if (row) {
      statement.rows.push_back(std::move(*row));
    } else {
      statement.unread.push_back({record.line, record_text(record), row.error()});
    }
  }
  if (!stray.empty()) {
    // Stray lines come before every record, so they go to the front of the first statement; one
    // with an empty name is made if there is none.
    Statement& first = file.statements.empty() ? statement_for("") : file.statements.front();
    first.unread.insert(first.unread.begin(), stray.begin(), stray.end());
  }
  return file;
}

}  // namespace quorvale::statements
