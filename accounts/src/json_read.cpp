// Reading records from JSON with simdjson's On-Demand parser: one pass over each object's
// members, keys in any order, unknown keys skipped, duplicates and missing keys reported in
// the reader's usual words ("missing field `name`").
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "json_document.hpp"
#include "ledger/json.hpp"

namespace ledger {

namespace {

namespace od = simdjson::ondemand;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The first failure of one parse and where in the text it happened.
struct Reader {
  od::document* doc = nullptr;
  const char* text = nullptr;  // the caller's text (after the wrapping '[')
  const char* text_end = nullptr;
  std::string message;
  const char* where = nullptr;
  std::vector<Entry> entries;  // scratch for one transaction's entries

  bool fail(std::string text_of_failure, const char* at) {
    if (message.empty()) {
      message = std::move(text_of_failure);
      where = at;
    }
    return false;
  }

  // The last byte before the parser's position: the '}' or ']' just closed.
  const char* last_closed() {
    const char* at = text_end + 1;  // the wrapping ']'
    const char* position = nullptr;
    if (doc->current_location().get(position) == simdjson::SUCCESS) at = position;
    while (at > text && is_space(at[-1])) --at;
    return at > text ? at - 1 : text;
  }

  bool fail_parser(simdjson::error_code error);
};

std::string describe_parser_error(simdjson::error_code error) {
  switch (error) {
    case simdjson::EMPTY: return "EOF while parsing a value";
    case simdjson::UNCLOSED_STRING: return "EOF while parsing a string";
    case simdjson::NUMBER_ERROR: return "invalid number";
    case simdjson::STRING_ERROR: return "invalid escape in string";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR: return "expected ident";
    case simdjson::UTF8_ERROR: return "invalid unicode code point";
    case simdjson::UNESCAPED_CHARS: return "control character found while parsing a string";
    case simdjson::DEPTH_ERROR: return "recursion limit exceeded";
    case simdjson::TAPE_ERROR:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: return "expected value, `,` or a closing bracket";
    default: return simdjson::error_message(error);
  }
}

bool Reader::fail_parser(simdjson::error_code error) {
  const char* at = text_end;
  const char* position = nullptr;
  if (doc && doc->current_location().get(position) == simdjson::SUCCESS) at = position;
  return fail(describe_parser_error(error), at);
}

// The value's own text: the token without the blanks after it ("{" for objects and arrays).
std::string_view token_of(od::value& v) {
  std::string_view token = v.raw_json_token();
  while (!token.empty() && is_space(token.back())) token.remove_suffix(1);
  return token;
}

const char* last_byte(std::string_view token) {
  return token.empty() ? token.data() : token.data() + token.size() - 1;
}

// What a value is, as in "invalid type: integer `5`, expected a string"; empty when the token
// is not a JSON value.
std::string describe_value(od::value& v, std::string_view token) {
  if (token.empty()) return {};
  switch (token.front()) {
    case '"': {
      std::string_view text;
      if (v.get_string().get(text) != simdjson::SUCCESS) text = token;
      return "string \"" + std::string(text) + "\"";
    }
    case '{': return "map";
    case '[': return "sequence";
    case 't':
    case 'f':
      if (token != "true" && token != "false") break;
      return "boolean `" + std::string(token) + "`";
    case 'n':
      if (token != "null") break;
      return "null";
    default: {
      if (token.front() != '-' && (token.front() < '0' || token.front() > '9')) break;
      const bool fraction = token.find_first_of(".eE") != std::string_view::npos;
      return (fraction ? "floating point `" : "integer `") + std::string(token) + "`";
    }
  }
  return {};
}

bool type_error(Reader& r, od::value& v, std::string_view expected) {
  const std::string_view token = token_of(v);
  std::string found = describe_value(v, token);
  // A token that is no JSON value at all is a syntax error, not a type mismatch.
  if (found.empty()) return r.fail("expected value", token.data());
  return r.fail("invalid type: " + found + ", expected " + std::string(expected), last_byte(token));
}

bool invalid_string(Reader& r, std::string_view text, std::string_view expected) {
  return r.fail("invalid value: string \"" + std::string(text) + "\", expected " +
                    std::string(expected),
                text.data() + text.size());
}

// A string value without copying when it holds no escapes (identifiers, dates, amounts).
// `text` points into the input, or into the parser's string buffer when unescaped.
bool plain_string(Reader& r, od::value& v, std::string_view& text, std::string_view expected) {
  const std::string_view token = token_of(v);
  if (token.size() < 2 || token.front() != '"') return type_error(r, v, expected);
  const std::string_view inside = token.substr(1, token.size() - 2);
  if (inside.find('\\') == std::string_view::npos) {
    od::raw_json_string raw;
    if (auto error = v.get_raw_json_string().get(raw)) return r.fail_parser(error);
    text = inside;
    return true;
  }
  if (auto error = v.get_string().get(text)) return r.fail(describe_parser_error(error), token.data());
  return true;
}

// Text without escapes is copied straight from the input: the parser has already checked it
// for UTF-8 and control characters.
bool read_text(Reader& r, od::value& v, std::string& out) {
  std::string_view text;
  if (!plain_string(r, v, text, "a string")) return false;
  out.assign(text.data(), text.size());
  return true;
}

// Hex digit values; 0xFF marks every other byte.
constexpr std::array<std::uint8_t, 256> kHexDigits = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

// Where each byte's two digits start in the hyphenated form.
constexpr std::array<std::uint8_t, 16> kByteOffsets = {0,  2,  4,  6,  9,  11, 14, 16,
                                                       19, 21, 24, 26, 28, 30, 32, 34};

// The hyphenated form the books file always holds is read here directly, without branches on
// the digits; other forms go to the full parser.
std::optional<Uuid> parse_uuid(std::string_view text) {
  if (text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
      text[23] == '-') {
    std::array<std::uint8_t, 16> bytes{};
    unsigned invalid = 0;
    for (std::size_t i = 0; i < 16; ++i) {
      const unsigned high = kHexDigits[static_cast<unsigned char>(text[kByteOffsets[i]])];
      const unsigned low = kHexDigits[static_cast<unsigned char>(text[kByteOffsets[i] + 1])];
      invalid |= high | low;
      bytes[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    if ((invalid & 0xF0) == 0) return Uuid(bytes);
  }
  auto parsed = Uuid::parse(text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

bool read_value(Reader& r, od::value& v, Uuid& out) {
  std::string_view text;
  if (!plain_string(r, v, text, "a UUID string")) return false;
  const auto id = parse_uuid(text);
  if (!id) return invalid_string(r, text, "a UUID");
  out = *id;
  return true;
}

bool read_decimal_text(Reader& r, std::string_view text, const char* at, Decimal& out) {
  auto value = Decimal::parse(text);
  if (!value) {
    return r.fail("invalid value: `" + std::string(text) + "`, expected a decimal amount (" +
                      std::string(describe(value.error())) + ")",
                  at);
  }
  out = *value;
  return true;
}

bool read_value(Reader& r, od::value& v, Decimal& out) {
  const std::string_view token = token_of(v);
  if (!token.empty() && token.front() == '"') {
    std::string_view text;
    if (!plain_string(r, v, text, "a decimal amount")) return false;
    return read_decimal_text(r, text, text.data() + text.size(), out);
  }
  if (!token.empty() && (token.front() == '-' || (token.front() >= '0' && token.front() <= '9'))) {
    // A JSON number is taken from its own digits, never through binary floating point;
    // get_double only checks that the token is a well-formed number.
    double ignored = 0;
    if (v.get_double().get(ignored) != simdjson::SUCCESS) return r.fail("invalid number", token.data());
    return read_decimal_text(r, token, last_byte(token), out);
  }
  return type_error(r, v, "a decimal amount");
}

bool read_value(Reader& r, od::value& v, Date& out) {
  std::string_view text;
  if (!plain_string(r, v, text, "a date string")) return false;
  auto date = Date::parse_iso(text);
  if (!date) return invalid_string(r, text, "a date as year-month-day");
  out = *date;
  return true;
}

// An optional date is always a string; the string "null" is none.
bool read_optional_date(Reader& r, od::value& v, std::optional<Date>& out) {
  std::string_view text;
  if (!plain_string(r, v, text, "a string")) return false;
  if (text == "null") {
    out.reset();
    return true;
  }
  auto date = Date::parse_iso(text);
  if (!date) return invalid_string(r, text, "a date as year-month-day or \"null\"");
  out = *date;
  return true;
}

// Optional amounts and identifiers: JSON null is none.
template <class T>
bool read_nullable(Reader& r, od::value& v, std::optional<T>& out) {
  const std::string_view token = token_of(v);
  if (token == "null") {
    bool is_null = false;
    if (auto error = v.is_null().get(is_null)) return r.fail_parser(error);
    out.reset();
    return true;
  }
  T value{};
  if (!read_value(r, v, value)) return false;
  out = value;
  return true;
}

bool read_value(Reader& r, od::value& v, bool& out) {
  const std::string_view token = token_of(v);
  if (token != "true" && token != "false") return type_error(r, v, "a boolean");
  if (auto error = v.get_bool().get(out)) return r.fail_parser(error);
  return true;
}

bool read_count(Reader& r, od::value& v, std::int64_t& out) {
  const std::string_view token = token_of(v);
  const bool number =
      !token.empty() && (token.front() == '-' || (token.front() >= '0' && token.front() <= '9'));
  if (!number || token.find_first_of(".eE") != std::string_view::npos) {
    return type_error(r, v, "i64");
  }
  if (v.get_int64().get(out) != simdjson::SUCCESS) {
    return r.fail("invalid value: integer `" + std::string(token) + "`, expected i64",
                  last_byte(token));
  }
  return true;
}

template <class E, std::size_t N>
bool read_variant(Reader& r, od::value& v, const std::array<std::string_view, N>& names,
                  std::string_view type_name, E& out) {
  std::string_view text;
  if (!plain_string(r, v, text, "enum " + std::string(type_name))) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) {
      out = static_cast<E>(i);
      return true;
    }
  }
  std::string message = "unknown variant `" + std::string(text) + "`, expected ";
  if (N == 2) {
    message += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    message += "one of ";
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) message += ", ";
      message += "`" + std::string(names[i]) + "`";
    }
  }
  return r.fail(std::move(message), text.data() + text.size());
}

constexpr std::array<std::string_view, 5> kAccountTypes = {"Asset", "Liability", "Revenue",
                                                           "Expense", "Equity"};
constexpr std::array<std::string_view, 2> kSides = {"Debit", "Credit"};
constexpr std::array<std::string_view, 2> kStatuses = {"Projected", "Recorded"};
constexpr std::array<std::string_view, 4> kPeriods = {"Days", "Weeks", "Months", "Years"};

bool read_value(Reader& r, od::value& v, AccountType& out) {
  return read_variant(r, v, kAccountTypes, "AccountType", out);
}
bool read_value(Reader& r, od::value& v, Side& out) {
  return read_variant(r, v, kSides, "Side", out);
}
bool read_value(Reader& r, od::value& v, TransactionStatus& out) {
  return read_variant(r, v, kStatuses, "TransactionStatus", out);
}
bool read_value(Reader& r, od::value& v, ScheduleEnum& out) {
  return read_variant(r, v, kPeriods, "ScheduleEnum", out);
}

// A member name; names with escapes are unescaped by the parser.
bool read_key(Reader& r, od::field& field, std::string_view& key) {
  const char* raw = field.key().raw();
  // Member names are short: a plain scan beats a library call.
  const char* at = raw;
  while (at < r.text_end && *at != '"' && *at != '\\') ++at;
  if (at < r.text_end && *at == '"') {
    key = std::string_view(raw, static_cast<std::size_t>(at - raw));
    return true;
  }
  if (auto error = field.unescaped_key().get(key)) return r.fail(describe_parser_error(error), raw);
  return true;
}

// Walks one object's members once. `on_member(index, value)` reads the member named
// names[index]; members not named are skipped. Members whose bit is in `optional` may be left
// out; every other one is required, and none may appear twice.
template <std::size_t N, class OnMember>
bool read_object(Reader& r, od::value& v, std::string_view expected,
                 const std::array<std::string_view, N>& names, std::uint32_t optional,
                 OnMember&& on_member) {
  static_assert(N < 32);
  const std::string_view token = token_of(v);
  if (token.empty() || token.front() != '{') return type_error(r, v, expected);
  od::object object;
  if (auto error = v.get_object().get(object)) return r.fail_parser(error);
  std::uint32_t seen = 0;
  for (auto member : object) {
    od::field field;
    if (auto error = std::move(member).get(field)) return r.fail_parser(error);
    std::string_view key;
    if (!read_key(r, field, key)) return false;
    std::size_t index = 0;
    while (index < N && names[index] != key) ++index;
    if (index == N) continue;  // unknown members are skipped by the next step of the loop
    const std::uint32_t bit = std::uint32_t{1} << index;
    if (seen & bit) {
      return r.fail("duplicate field `" + std::string(names[index]) + "`", key.data() + key.size());
    }
    seen |= bit;
    if (!on_member(index, field.value())) return false;
  }
  const std::uint32_t all = (std::uint32_t{1} << N) - 1;
  if (const std::uint32_t missing = all & ~seen & ~optional) {
    return r.fail("missing field `" + std::string(names[std::countr_zero(missing)]) + "`",
                  r.last_closed());
  }
  return true;
}

template <class T>
bool read_array(Reader& r, od::value& v, std::vector<T>& out) {
  const std::string_view token = token_of(v);
  if (token.empty() || token.front() != '[') return type_error(r, v, "a sequence");
  od::array array;
  if (auto error = v.get_array().get(array)) return r.fail_parser(error);
  for (auto element : array) {
    od::value item;
    if (auto error = std::move(element).get(item)) return r.fail_parser(error);
    T value{};
    if (!read_value(r, item, value)) return false;
    out.push_back(std::move(value));
  }
  return true;
}

bool read_value(Reader& r, od::value& v, Account& out) {
  static constexpr std::array<std::string_view, 5> kNames = {
      "id", "name", "account_type", "balance", "starting_balance"};
  return read_object(r, v, "struct Account", kNames, 0, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_text(r, m, out.name);
      case 2: return read_value(r, m, out.account_type);
      case 3: return read_value(r, m, out.balance);
      default: return read_value(r, m, out.starting_balance);
    }
  });
}

bool read_value(Reader& r, od::value& v, Entry& out) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "id", "transaction_id", "date", "description", "account_id", "entry_type", "amount",
      "balance"};
  return read_object(r, v, "struct Entry", kNames, 1u << 7, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_value(r, m, out.transaction_id);
      case 2: return read_value(r, m, out.date);
      case 3: return read_text(r, m, out.description);
      case 4: return read_value(r, m, out.account_id);
      case 5: return read_value(r, m, out.entry_type);
      case 6: return read_value(r, m, out.amount);
      default: return read_nullable(r, m, out.balance);
    }
  });
}

// Entries are gathered in a reused scratch list, then moved into a vector of exactly their
// number: one allocation per transaction.
bool read_entries(Reader& r, od::value& v, std::vector<Entry>& out) {
  std::vector<Entry> scratch = std::move(r.entries);
  scratch.clear();
  const bool ok = read_array(r, v, scratch);
  if (ok) {
    out.reserve(out.size() + scratch.size());
    out.insert(out.end(), std::make_move_iterator(scratch.begin()),
               std::make_move_iterator(scratch.end()));
  }
  r.entries = std::move(scratch);
  return ok;
}

bool read_value(Reader& r, od::value& v, Transaction& out) {
  static constexpr std::array<std::string_view, 4> kNames = {"id", "entries", "status",
                                                             "schedule_id"};
  return read_object(r, v, "struct Transaction", kNames, 1u << 3,
                     [&](std::size_t i, od::value& m) {
                       switch (i) {
                         case 0: return read_value(r, m, out.id);
                         case 1: return read_entries(r, m, out.entries);
                         case 2: return read_value(r, m, out.status);
                         default: return read_nullable(r, m, out.schedule_id);
                       }
                     });
}

bool read_value(Reader& r, od::value& v, ScheduleEntry& out) {
  static constexpr std::array<std::string_view, 5> kNames = {
      "schedule_id", "description", "account_id", "entry_type", "amount"};
  return read_object(r, v, "struct ScheduleEntry", kNames, 0, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.schedule_id);
      case 1: return read_text(r, m, out.description);
      case 2: return read_value(r, m, out.account_id);
      case 3: return read_value(r, m, out.entry_type);
      default: return read_value(r, m, out.amount);
    }
  });
}

bool read_value(Reader& r, od::value& v, Schedule& out) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "id", "name", "period", "frequency", "start_date", "end_date", "last_date", "entries"};
  return read_object(r, v, "struct Schedule", kNames, 0, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_text(r, m, out.name);
      case 2: return read_value(r, m, out.period);
      case 3: return read_count(r, m, out.frequency);
      case 4: return read_value(r, m, out.start_date);
      case 5: return read_optional_date(r, m, out.end_date);
      case 6: return read_optional_date(r, m, out.last_date);
      default: return read_array(r, m, out.entries);
    }
  });
}

bool read_value(Reader& r, od::value& v, Settings& out) {
  static constexpr std::array<std::string_view, 1> kNames = {"require_double_entry"};
  return read_object(r, v, "struct Settings", kNames, 0, [&](std::size_t, od::value& m) {
    return read_value(r, m, out.require_double_entry);
  });
}

bool read_value(Reader& r, od::value& v, Scheduler& out) {
  static constexpr std::array<std::string_view, 2> kNames = {"schedules", "end_date"};
  return read_object(r, v, "struct Scheduler", kNames, 0, [&](std::size_t i, od::value& m) {
    if (i == 0) return read_array(r, m, out.schedules);
    return read_optional_date(r, m, out.end_date);
  });
}

// The accounts member: an object keyed by account id; a repeated id keeps the later account.
bool read_accounts(Reader& r, od::value& v, std::unordered_map<Uuid, Account>& out) {
  const std::string_view token = token_of(v);
  if (token.empty() || token.front() != '{') return type_error(r, v, "a map");
  od::object object;
  if (auto error = v.get_object().get(object)) return r.fail_parser(error);
  for (auto member : object) {
    od::field field;
    if (auto error = std::move(member).get(field)) return r.fail_parser(error);
    std::string_view key;
    if (!read_key(r, field, key)) return false;
    const auto id = parse_uuid(key);
    if (!id) return invalid_string(r, key, "a UUID");
    Account account;
    if (!read_value(r, field.value(), account)) return false;
    out.insert_or_assign(*id, std::move(account));
  }
  return true;
}

bool read_value(Reader& r, od::value& v, Books& out) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "id", "name", "version", "accounts", "scheduler", "transactions", "settings"};
  return read_object(r, v, "struct Books", kNames, 0, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_text(r, m, out.name);
      case 2: return read_text(r, m, out.version);
      case 3: return read_accounts(r, m, out.accounts);
      case 4: return read_value(r, m, out.scheduler);
      case 5: return read_array(r, m, out.transactions);
      default: return read_value(r, m, out.settings);
    }
  });
}

template <class T>
bool read_value(Reader& r, od::value& v, std::vector<T>& out) {
  return read_array(r, v, out);
}

// " at line L column C" for the failure's byte offset in the text (both counted from 1).
std::string location_of(const Reader& r) {
  const char* at = r.where ? r.where : r.text_end;
  if (at < r.text) at = r.text;
  if (at > r.text_end) at = r.text_end;
  std::size_t line = 1;
  const char* line_start = r.text;
  for (const char* p = r.text; p < at; ++p) {
    if (*p == '\n') {
      ++line;
      line_start = p + 1;
    }
  }
  const auto column = static_cast<std::size_t>(at - line_start) + 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Parses the one value of the wrapped text: "[" value "]".
template <class T>
std::expected<T, std::string> parse_wrapped(simdjson::padded_string_view wrapped,
                                            bool with_location) {
  Reader r;
  r.text = wrapped.data() + 1;
  r.text_end = wrapped.data() + wrapped.size() - 1;
  const auto failed = [&]() -> std::unexpected<std::string> {
    if (with_location) return std::unexpected(r.message + location_of(r));
    return std::unexpected(r.message);
  };

  od::parser parser;
  od::document doc;
  if (auto error = parser.iterate(wrapped).get(doc)) {
    r.fail(describe_parser_error(error), error == simdjson::UNCLOSED_STRING ? r.text_end : r.text);
    return failed();
  }
  r.doc = &doc;
  od::array array;
  if (auto error = doc.get_array().get(array)) {
    r.fail_parser(error);
    return failed();
  }
  std::optional<T> result;
  for (auto element : array) {
    od::value item;
    if (auto error = std::move(element).get(item)) {
      r.fail_parser(error);
      return failed();
    }
    T value{};
    if (!read_value(r, item, value)) return failed();
    result = std::move(value);
    break;
  }
  if (!result) {
    r.fail("EOF while parsing a value", r.text_end);
    return failed();
  }
  // The value was read whole, so the parser now stands on the wrapping ']' unless the text
  // goes on after it.
  const char* next = nullptr;
  if (doc.current_location().get(next) != simdjson::SUCCESS || next != r.text_end) {
    r.fail("trailing characters", next ? next : r.text_end);
    return failed();
  }
  return std::move(*result);
}

}  // namespace

namespace detail {

simdjson::padded_string wrap(std::string_view text) {
  simdjson::padded_string wrapped(text.size() + 2);
  char* data = wrapped.data();
  data[0] = '[';
  if (!text.empty()) std::memcpy(data + 1, text.data(), text.size());
  data[text.size() + 1] = ']';
  return wrapped;
}

std::expected<Books, std::string> parse_books(simdjson::padded_string_view wrapped) {
  return parse_wrapped<Books>(wrapped, true);
}

}  // namespace detail

template <class T>
std::expected<T, std::string> from_json(std::string_view json) {
  const simdjson::padded_string wrapped = detail::wrap(json);
  return parse_wrapped<T>(simdjson::padded_string_view(wrapped), std::is_same_v<T, Books>);
}

template std::expected<Uuid, std::string> from_json<Uuid>(std::string_view);
template std::expected<Decimal, std::string> from_json<Decimal>(std::string_view);
template std::expected<Date, std::string> from_json<Date>(std::string_view);
template std::expected<AccountType, std::string> from_json<AccountType>(std::string_view);
template std::expected<Side, std::string> from_json<Side>(std::string_view);
template std::expected<TransactionStatus, std::string> from_json<TransactionStatus>(
    std::string_view);
template std::expected<ScheduleEnum, std::string> from_json<ScheduleEnum>(std::string_view);
template std::expected<Account, std::string> from_json<Account>(std::string_view);
template std::expected<Entry, std::string> from_json<Entry>(std::string_view);
template std::expected<Transaction, std::string> from_json<Transaction>(std::string_view);
template std::expected<ScheduleEntry, std::string> from_json<ScheduleEntry>(std::string_view);
template std::expected<Schedule, std::string> from_json<Schedule>(std::string_view);
template std::expected<Settings, std::string> from_json<Settings>(std::string_view);
template std::expected<Scheduler, std::string> from_json<Scheduler>(std::string_view);
template std::expected<Books, std::string> from_json<Books>(std::string_view);
template std::expected<std::vector<Account>, std::string> from_json<std::vector<Account>>(
    std::string_view);
template std::expected<std::vector<Entry>, std::string> from_json<std::vector<Entry>>(
    std::string_view);
template std::expected<std::vector<Transaction>, std::string>
    from_json<std::vector<Transaction>>(std::string_view);
template std::expected<std::vector<ScheduleEntry>, std::string>
    from_json<std::vector<ScheduleEntry>>(std::string_view);
template std::expected<std::vector<Schedule>, std::string> from_json<std::vector<Schedule>>(
    std::string_view);

}  // namespace ledger
