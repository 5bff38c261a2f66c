#include "statements/ofx_reader.hpp"

#include <libofx/libofx.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "statements/qif_reader.hpp"

namespace quorvale::statements {

namespace {

// libofx hands amounts over as doubles and dates as instants; the file's own texts keep the
// exact amount and the calendar date the bank wrote. These are found by a plain scan of the
// tags, and used wherever they agree with what libofx read.
struct RawTransaction {
  std::size_t line = 0;
  std::string fitid;
  std::string posted;
  std::string amount;
  std::string text;  // the start of the record, for the user to recognise
};
struct RawStatement {
  std::string balance;
  std::string as_of;
};
struct RawValues {
  std::vector<RawTransaction> transactions;  // every STMTTRN, in the file's order
  std::vector<RawStatement> statements;      // every statement response, in the file's order
};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The text after `tag` in [from, to) up to the next markup, trimmed; empty when absent.
std::string tag_value(std::string_view text, std::string_view upper_text, std::string_view tag,
                      std::size_t from, std::size_t to) {
  const auto at = upper_text.find(tag, from);
  if (at == std::string_view::npos || at >= to) return {};
  const std::size_t start = at + tag.size();
  const std::size_t end = std::min(text.find('<', start), to);
  return std::string(trim(text.substr(start, end - start)));
}

std::vector<std::size_t> starts_of(std::string_view upper_text,
                                   std::initializer_list<std::string_view> tags) {
  std::vector<std::size_t> starts;
  for (std::string_view tag : tags) {
    for (auto at = upper_text.find(tag); at != std::string_view::npos;
         at = upper_text.find(tag, at + 1)) {
      starts.push_back(at);
    }
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

RawValues scan_raw_values(std::string_view text) {
  const std::string upper_text = upper(text);
  RawValues raw;
  const auto transactions = starts_of(upper_text, {"<STMTTRN>"});
  std::size_t line = 1;
  std::size_t counted_to = 0;
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    const std::size_t from = transactions[i];
    std::size_t to = upper_text.find("</STMTTRN>", from);
    if (i + 1 < transactions.size()) to = std::min(to, transactions[i + 1]);
    if (to == std::string::npos) to = text.size();
    line += static_cast<std::size_t>(std::count(text.begin() + static_cast<long>(counted_to),
                                                text.begin() + static_cast<long>(from), '\n'));
    counted_to = from;
    std::string shown(trim(text.substr(from, std::min<std::size_t>(to - from, 160))));
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    raw.transactions.push_back({line, tag_value(text, upper_text, "<FITID>", from, to),
                                tag_value(text, upper_text, "<DTPOSTED>", from, to),
                                tag_value(text, upper_text, "<TRNAMT>", from, to),
                                std::move(shown)});
  }
  const auto statements = starts_of(upper_text, {"<STMTRS>", "<CCSTMTRS>", "<INVSTMTRS>"});
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::size_t to = i + 1 < statements.size() ? statements[i + 1] : text.size();
    const auto ledger_at = upper_text.find("<LEDGERBAL>", statements[i]);
    if (ledger_at == std::string::npos || ledger_at >= to) {
      raw.statements.emplace_back();
      continue;
    }
    raw.statements.push_back({tag_value(text, upper_text, "<BALAMT>", ledger_at, to),
                              tag_value(text, upper_text, "<DTASOF>", ledger_at, to)});
  }
  return raw;
}

// The amount libofx read, exactly: the file's own text when it says the same, else the
// double's shortest text when that reads back as the same double (15 significant digits
// always do). None when neither holds: a guess at money is worse than a refusal.
std::optional<ledger::Decimal> exact_amount(double value, std::string_view raw_text) {
  if (!raw_text.empty()) {
    const auto raw = parse_qif_amount(raw_text);
    if (raw && std::strtod(raw->to_string().c_str(), nullptr) == value) return raw;
  }
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.15g", value);
  if (std::strtod(digits, nullptr) != value) return std::nullopt;
  const auto parsed = ledger::Decimal::parse(digits);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// The calendar date the bank wrote ("20260210230000[-5:EST]" is 10 February), else the day of
// libofx's instant (a date alone is set at 10:59 UTC, inside the same day everywhere).
std::optional<ledger::Date> calendar_date(std::string_view raw_text, std::time_t instant) {
  if (raw_text.size() >= 8 && std::all_of(raw_text.begin(), raw_text.begin() + 8, [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    int year = 0, month = 0, day = 0;
    std::from_chars(raw_text.data(), raw_text.data() + 4, year);
    std::from_chars(raw_text.data() + 4, raw_text.data() + 6, month);
    std::from_chars(raw_text.data() + 6, raw_text.data() + 8, day);
    if (const auto date = ledger::Date::from_ymd(year, month, day)) return *date;
  }
  std::tm parts{};
  if (gmtime_r(&instant, &parts) == nullptr) return std::nullopt;
  const auto date = ledger::Date::from_ymd(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  if (!date) return std::nullopt;
  return *date;
}

struct Reading {
  RawValues raw;
  std::vector<Statement> statements;
  std::map<std::string, std::size_t> statement_of;  // libofx's account id -> index
  std::map<std::string, std::string> number_of;     // libofx's account id -> ACCTID
  std::vector<bool> raw_used;
  std::size_t transactions_seen = 0;
  std::size_t statements_seen = 0;

  Statement& statement_for(const std::string& id) {
    const auto [at, added] = statement_of.emplace(id, statements.size());
    if (added) {
      const auto number = number_of.find(id);
      statements.emplace_back();
      statements.back().account = number != number_of.end() ? number->second : id;
    }
    return statements[at->second];
  }

  // The file's own record of the i-th transaction libofx reports: the one in the same place
  // when its FITID agrees, else the first unused one with that FITID.
  const RawTransaction* raw_transaction(std::size_t index, std::string_view fitid) {
    raw_used.resize(raw.transactions.size());
    const auto take = [&](std::size_t i) {
      raw_used[i] = true;
      return &raw.transactions[i];
    };
    if (index < raw.transactions.size() && !raw_used[index] &&
        raw.transactions[index].fitid == fitid) {
      return take(index);
    }
    if (fitid.empty()) return nullptr;
    for (std::size_t i = 0; i < raw.transactions.size(); ++i) {
      if (!raw_used[i] && raw.transactions[i].fitid == fitid) return take(i);
    }
    return nullptr;
  }
};

int on_account(const OfxAccountData data, void* user) {
  auto& reading = *static_cast<Reading*>(user);
  if (data.account_id_valid && data.account_number_valid) {
    reading.number_of[data.account_id] = data.account_number;
  }
  return 0;
}

int on_transaction(const OfxTransactionData data, void* user) {
  auto& reading = *static_cast<Reading*>(user);
  const std::size_t index = reading.transactions_seen++;
  Statement& statement = reading.statement_for(data.account_id_valid ? data.account_id : "");
  const std::string fitid = data.fi_id_valid ? data.fi_id : "";
  const RawTransaction* raw = reading.raw_transaction(index, fitid);
  const auto unread = [&](std::string reason) {
    statement.unread.push_back(
        {raw ? raw->line : 0, raw ? raw->text : "FITID " + fitid, std::move(reason)});
    return 0;
  };
  if (data.invtransactiontype_valid) return unread("Investment transactions are not read");
  if (!data.date_posted_valid) return unread("No date");
  if (!data.amount_valid) return unread("No amount");
  const auto date = calendar_date(raw ? raw->posted : "", data.date_posted);
  if (!date) return unread("Unable to read date");
  const auto amount = exact_amount(data.amount, raw ? raw->amount : "");
  if (!amount) return unread("Unable to read the amount exactly");

  StatementRow row;
  row.line = raw ? raw->line : 0;
  row.date = *date;
  row.amount = *amount;
  row.reference = fitid;
  if (data.name_valid) row.description = data.name;
  if (data.memo_valid) row.memo = data.memo;
  if (row.description.empty()) std::swap(row.description, row.memo);
  statement.rows.push_back(std::move(row));
  return 0;
}

int on_statement(const OfxStatementData data, void* user) {
  auto& reading = *static_cast<Reading*>(user);
  const std::size_t index = reading.statements_seen++;
  Statement& statement = reading.statement_for(data.account_id_valid ? data.account_id : "");
  if (!data.ledger_balance_valid) return 0;
  const RawStatement* raw =
      index < reading.raw.statements.size() ? &reading.raw.statements[index] : nullptr;
  statement.closing_balance = exact_amount(data.ledger_balance, raw ? raw->balance : "");
  if (data.ledger_balance_date_valid) {
    statement.closing_date = calendar_date(raw ? raw->as_of : "", data.ledger_balance_date);
  }
  return 0;
}

// libofx reads files, not memory: the statement is copied to a private temporary file.
class TemporaryCopy {
 public:
  static std::expected<TemporaryCopy, std::string> of(std::string_view text) {
    std::error_code error;
    std::string path =
        (std::filesystem::temp_directory_path(error) / "quorvale-ofx-XXXXXX").string();
    if (error) return std::unexpected(failure(error.message()));
    const int fd = mkstemp(path.data());  // created 0600, never an existing file
    if (fd < 0) return std::unexpected(failure(std::strerror(errno)));
    TemporaryCopy copy(path);
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return std::unexpected(failure(reason));
      }
      written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return std::unexpected(failure(std::strerror(errno)));
    return copy;
  }
  TemporaryCopy(TemporaryCopy&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(TemporaryCopy&&) = delete;
  ~TemporaryCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  explicit TemporaryCopy(std::string path) : path_(std::move(path)) {}
  static std::string failure(std::string_view reason) {
    return "Unable to write a temporary copy of the statement: " + std::string(reason);
  }
  std::string path_;
};

void silence_libofx() {
  for (int* flag : {&ofx_PARSER_msg, &ofx_DEBUG_msg, &ofx_DEBUG1_msg, &ofx_DEBUG2_msg,
                    &ofx_DEBUG3_msg, &ofx_DEBUG4_msg, &ofx_DEBUG5_msg, &ofx_STATUS_msg,
                    &ofx_INFO_msg, &ofx_WARNING_msg, &ofx_ERROR_msg, &ofx_show_position}) {
    *flag = 0;
  }
}

}  // namespace

std::expected<std::vector<Statement>, std::string> read_ofx(std::string_view text) {
  if (upper(text).find("<OFX") == std::string::npos) {
    return std::unexpected("The file is not an OFX statement");
  }
  auto copy = TemporaryCopy::of(text);
  if (!copy) return std::unexpected(copy.error());

  Reading reading;
  reading.raw = scan_raw_values(text);
  int status = 0;
  {
    // libofx keeps its message switches in globals: one reading at a time.
    static std::mutex libofx_in_use;
    const std::lock_guard lock(libofx_in_use);
    silence_libofx();  // its messages would land on our standard error
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_account_cb(context, on_account, &reading);
    ofx_set_transaction_cb(context, on_transaction, &reading);
    ofx_set_statement_cb(context, on_statement, &reading);
    status = libofx_proc_file(context, copy->path().c_str(), AUTODETECT);
    libofx_free_context(context);
  }
  if (reading.statements.empty() && status != 0) {
    return std::unexpected("The OFX file could not be read");
  }
  // A damaged file still yields what libofx could read, said so where the user looks.
  if (status != 0) {
    reading.statements.front().unread.push_back(
        {0, "", "The file is damaged or ends early: some of its transactions may be missing"});
  }
  return std::move(reading.statements);
}

}  // namespace quorvale::statements
