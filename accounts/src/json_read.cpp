// Reading records from JSON with simdjson's On-Demand parser: one pass over each object's
// members, keys in any order, unknown keys skipped, duplicates and missing keys reported in
// the reader's usual words ("missing field `name`").
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "json_document.hpp"
#include "ledger/json.hpp"
#include "ledger/json_depth.hpp"
#include "ledger/json_errors.hpp"
#include "value_text.hpp"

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

  // Text handed back as it is passed (parse_books' release_step; 0: kept whole). The text
  // before `released` is gone; where a failure is counted from there on, it starts on line
  // `released_line`, whose first byte is `released_line_start` (compared, never read).
  std::size_t release_step = 0;
  const char* released = nullptr;
  std::size_t released_line = 1;
  const char* released_line_start = nullptr;

  // Levels of the whole text around this one that the parser does not see: a piece of a books
  // text is parsed apart from the books around it.
  std::size_t levels_outside = 0;

  void release_passed_text();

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

// The text well behind the parser's position: the records there are read whole, and a books
// document is read in order, so the parser never goes back that far.
constexpr std::ptrdiff_t kReleaseMargin = std::ptrdiff_t{1} << 20;

void Reader::release_passed_text() {
  const char* position = nullptr;
  if (doc->current_location().get(position) != simdjson::SUCCESS) return;
  if (position - released < static_cast<std::ptrdiff_t>(release_step) + kReleaseMargin) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto floor_page = [&](const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~(page - 1));
  };
  const char* end = floor_page(position - kReleaseMargin);
  const char* first_whole_page = floor_page(released + page - 1);
  if (end <= first_whole_page) return;
  // memchr, not a loop over each byte: at 1,000,000 transactions this counts 611 MB.
  for (const char* p = released; p < end;) {
    const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (newline == nullptr) break;
    p = static_cast<const char*>(newline) + 1;
    ++released_line;
    released_line_start = p;
  }
  // Whole pages of the caller's buffer only; should the system refuse, the text simply stays.
  ::madvise(const_cast<char*>(first_whole_page), static_cast<std::size_t>(end - first_whole_page),
            MADV_DONTNEED);
  released = end;
}

std::string describe_parser_error(simdjson::error_code error) {
  // The parser reports a failed allocation as a code; it goes the way every other one goes.
  if (error == simdjson::MEMALLOC) throw std::bad_alloc();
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
  std::string_view text = token;
  if (!token.empty() && token.front() == '"' && v.get_string().get(text) != simdjson::SUCCESS) {
    text = token;
  }
  return json_error::describe(token, text);
}

bool type_error(Reader& r, od::value& v, std::string_view expected) {
  const std::string_view token = token_of(v);
  std::string found = describe_value(v, token);
  // A token that is no JSON value at all is a syntax error, not a type mismatch.
  if (found.empty()) return r.fail("expected value", token.data());
  return r.fail(json_error::invalid_type(found, expected), last_byte(token));
}

bool invalid_string(Reader& r, std::string_view text, std::string_view expected) {
  return r.fail(json_error::invalid_value("string \"" + std::string(text) + "\"", expected),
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
  if (auto error = v.get_string().get(text))
    return r.fail(describe_parser_error(error), token.data());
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

bool read_value(Reader& r, od::value& v, std::string& out) { return read_text(r, v, out); }

// The hyphenated form the books file always holds is read directly; other forms go to the
// full parser.
std::optional<Uuid> parse_uuid(std::string_view text) {
  if (auto id = detail::read_hyphenated_uuid(text)) return id;
  auto parsed = Uuid::parse(text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// Reads a string value through `parse(text) -> bool`, trying the raw characters first: text
// with escapes never parses raw, so only then is the string unescaped and parsed again.
// `invalid(text)` reports text that does not parse.
template <class Parse, class Invalid>
bool read_string_with(Reader& r, od::value& v, std::string_view expected, Parse&& parse,
                      Invalid&& invalid) {
  const std::string_view token = token_of(v);
  if (token.size() >= 2 && token.front() == '"' && parse(token.substr(1, token.size() - 2))) {
    od::raw_json_string raw;
    if (auto error = v.get_raw_json_string().get(raw)) return r.fail_parser(error);
    return true;
  }
  std::string_view text;
  if (!plain_string(r, v, text, expected)) return false;
  return parse(text) || invalid(text);
}

bool read_value(Reader& r, od::value& v, Uuid& out) {
  return read_string_with(
      r, v, "a UUID string",
      [&](std::string_view text) {
        const auto id = parse_uuid(text);
        if (id) out = *id;
        return id.has_value();
      },
      [&](std::string_view text) { return invalid_string(r, text, "a UUID"); });
}

Decimal without_trailing_zeros(const Decimal& value) {
  __extension__ using u128 = unsigned __int128;
  u128 mantissa = (u128{value.hi()} << 64) | (u128{value.mid()} << 32) | value.lo();
  std::uint8_t scale = value.scale();
  while (scale > 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
  // Fewer digits always fit.
  return *Decimal::from_parts(value.is_negative(), static_cast<std::uint32_t>(mantissa >> 64),
                              static_cast<std::uint32_t>(mantissa >> 32),
                              static_cast<std::uint32_t>(mantissa), scale);
}

bool read_decimal_text(Reader& r, std::string_view text, const char* at, Decimal& out) {
  auto value = Decimal::parse(text);
  if (!value) {
    return r.fail(json_error::invalid_value(
                      "`" + std::string(text) + "`",
                      "a decimal amount (" + std::string(describe(value.error())) + ")"),
                  at);
  }
  out = *value;
  return true;
}

bool read_value(Reader& r, od::value& v, Decimal& out) {
  const std::string_view token = token_of(v);
  if (!token.empty() && token.front() == '"') {
    return read_string_with(
        r, v, "a decimal amount",
        [&](std::string_view text) {
          if (const auto plain = detail::read_plain_amount(text)) {
            out = *plain;
            return true;
          }
          const auto value = Decimal::parse(text);
          if (value) out = *value;
          return value.has_value();
        },
        [&](std::string_view text) {
          return read_decimal_text(r, text, text.data() + text.size(), out);
        });
  }
  if (!token.empty() && (token.front() == '-' || (token.front() >= '0' && token.front() <= '9'))) {
    // A JSON number is taken from its own digits, never through binary floating point;
    // get_double only checks that the token is a well-formed number.
    double ignored = 0;
    if (v.get_double().get(ignored) != simdjson::SUCCESS)
      return r.fail("invalid number", token.data());
    if (!read_decimal_text(r, token, last_byte(token), out)) return false;
    // A fraction reads as its shortest decimal text (1.50 as 1.5, 2.0 as 2); an integer keeps
    // scale 0 as written.
    if (token.find_first_of(".eE") != std::string_view::npos) out = without_trailing_zeros(out);
    return true;
  }
  return type_error(r, v, "a decimal amount");
}

bool parse_date(std::string_view text, Date& out) {
  auto date = detail::read_plain_date(text);
  if (!date) {
    const auto parsed = Date::parse_iso(text);
    if (parsed) date = *parsed;
  }
  if (date) out = *date;
  return date.has_value();
}

bool read_value(Reader& r, od::value& v, Date& out) {
  return read_string_with(
      r, v, "a date string", [&](std::string_view text) { return parse_date(text, out); },
      [&](std::string_view text) { return invalid_string(r, text, "a date as year-month-day"); });
}

// An optional date is always a string; the string "null" is none.
bool read_optional_date(Reader& r, od::value& v, std::optional<Date>& out) {
  return read_string_with(
      r, v, "a string",
      [&](std::string_view text) {
        if (text == "null") {
          out.reset();
          return true;
        }
        Date date;
        if (!parse_date(text, date)) return false;
        out = date;
        return true;
      },
      [&](std::string_view text) {
        return invalid_string(r, text, "a date as year-month-day or \"null\"");
      });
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
    return r.fail(json_error::invalid_value("integer `" + std::string(token) + "`", "i64"),
                  last_byte(token));
  }
  return true;
}

// One of the enumerations, by the names records.hpp gives its values.
template <class E>
bool read_variant(Reader& r, od::value& v, E& out) {
  const auto known = [&](std::string_view text) {
    const auto value = from_name<E>(text);
    if (value) out = *value;
    return value.has_value();
  };
  const auto unknown = [&](std::string_view text) {
    return r.fail(json_error::unknown_variant(text, EnumNames<E>::values),
                  text.data() + text.size());
  };
  static const std::string expected = "enum " + std::string(EnumNames<E>::type);
  return read_string_with(r, v, expected, known, unknown);
}

bool read_value(Reader& r, od::value& v, AccountType& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, Side& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, TransactionStatus& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, EntryMark& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, DateOrder& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, TextEncoding& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, ScheduleEnum& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, TextMatch& out) { return read_variant(r, v, out); }
bool read_value(Reader& r, od::value& v, MoneyWay& out) { return read_variant(r, v, out); }

// A member name as written, escapes not undone: its closing quote is the last '"' before the
// ':' ahead of the value, so the name is found without scanning it.
std::string_view raw_key(od::field& field) {
  const char* begin = field.key().raw();
  const char* end = field.value().raw_json_token().data();
  if (end[-1] == ':' && end[-2] == '"') return {begin, static_cast<std::size_t>(end - 2 - begin)};
  do --end;
  while (is_space(*end));  // the ':'
  do --end;
  while (is_space(*end));  // the closing quote
  return {begin, static_cast<std::size_t>(end - begin)};
}

// A member name with any escapes undone by the parser.
bool unescaped_key(Reader& r, od::field& field, std::string_view& key) {
  key = raw_key(field);
  if (key.find('\\') == std::string_view::npos) return true;
  const char* at = key.data();
  if (auto error = field.unescaped_key().get(key)) return r.fail(describe_parser_error(error), at);
  return true;
}

// A member no reader descends into may still nest past the limit that every text keeps to
// (json_depth.hpp): an array or object is measured where it lies, counting the levels around it.
bool shallow_enough(Reader& r, od::value v) {
  const std::string_view token = token_of(v);
  if (token.empty() || (token.front() != '[' && token.front() != '{')) return true;
  // The document's depth at a member's value counts the wrapping array, the members' object and
  // the value's own level; of these, the levels around the value in the caller's text are all
  // but the wrapper and the value.
  const auto around =
      static_cast<std::size_t>(std::max(r.doc->current_depth() - 2, 0)) + r.levels_outside;
  std::string_view raw;
  if (token.front() == '[') {
    od::array array;
    if (auto error = v.get_array().get(array)) return r.fail_parser(error);
    if (auto error = array.raw_json().get(raw)) return r.fail_parser(error);
  } else {
    od::object object;
    if (auto error = v.get_object().get(object)) return r.fail_parser(error);
    if (auto error = object.raw_json().get(raw)) return r.fail_parser(error);
  }
  if (around >= kMaxJsonDepth) return r.fail(too_deep_text(), raw.data());
  if (const auto deep = too_deep(raw, kMaxJsonDepth - around)) {
    return r.fail(too_deep_text(), raw.data() + deep->offset);
  }
  return true;
}

// The index of `key` in `names`, or N. Members usually come in the order they are written, so
// the search starts at the name after the previous one.
template <std::size_t N>
std::size_t find_name(const std::array<std::string_view, N>& names, std::string_view key,
                      std::size_t first) {
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t i = first + k < N ? first + k : first + k - N;
    const std::string_view name = names[i];
    if (name.size() != key.size() || name[0] != key[0]) continue;
    std::size_t j = 1;
    while (j < key.size() && name[j] == key[j]) ++j;
    if (j == key.size()) return i;
  }
  return N;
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
  std::size_t next = 0;  // where the search for the next member's name starts
  for (auto member : object) {
    if (auto error = member.error()) return r.fail_parser(error);
    od::field&& field = std::move(member).value_unsafe();  // used in place: no copy
    std::string_view key = raw_key(field);
    std::size_t index = find_name(names, key, next);
    if (index == N && key.find('\\') != std::string_view::npos) {
      if (!unescaped_key(r, field, key)) return false;
      index = find_name(names, key, 0);
    }
    if (index == N) {
      // Skipped by the next step of the loop, as deep as it goes; only its depth is checked.
      if (!shallow_enough(r, field.value())) return false;
      continue;
    }
    next = index + 1 < N ? index + 1 : 0;
    const std::uint32_t bit = std::uint32_t{1} << index;
    if (seen & bit) {
      return r.fail(json_error::duplicate_field(names[index]), key.data() + key.size());
    }
    seen |= bit;
    if (!on_member(index, field.value())) return false;
  }
  const std::uint32_t all = (std::uint32_t{1} << N) - 1;
  if (const std::uint32_t missing = all & ~seen & ~optional) {
    return r.fail(json_error::missing_field(names[std::countr_zero(missing)]), r.last_closed());
  }
  return true;
}

// Each element of a JSON array read by `read_one` into a new element of `out`, in place; a
// failure abandons the whole result anyway.
template <class T, class ReadOne>
bool read_each(Reader& r, od::value& v, std::vector<T>& out, ReadOne&& read_one) {
  const std::string_view token = token_of(v);
  if (token.empty() || token.front() != '[') return type_error(r, v, "a sequence");
  od::array array;
  if (auto error = v.get_array().get(array)) return r.fail_parser(error);
  for (auto element : array) {
    if (auto error = element.error()) return r.fail_parser(error);
    od::value&& item = std::move(element).value_unsafe();  // used in place: no copy
    if (!read_one(item, out.emplace_back())) return false;
  }
  return true;
}

template <class T>
bool read_array(Reader& r, od::value& v, std::vector<T>& out) {
  return read_each(r, v, out, [&r](od::value& item, T& into) {
    if (!read_value(r, item, into)) return false;
    if (r.release_step != 0) r.release_passed_text();
    return true;
  });
}

// A column position: a count that is not negative.
bool read_column(Reader& r, od::value& v, std::size_t& out) {
  std::int64_t count = 0;
  if (!read_count(r, v, count)) return false;
  if (count < 0) {
    const std::string_view token = token_of(v);
    return r.fail(json_error::invalid_value("integer `" + std::string(token) + "`", "usize"),
                  last_byte(token));
  }
  out = static_cast<std::size_t>(count);
  return true;
}

// A column the mapping does not use may also be written as null.
bool read_column(Reader& r, od::value& v, std::optional<std::size_t>& out) {
  if (token_of(v) == "null") {
    bool is_null = false;
    if (auto error = v.is_null().get(is_null)) return r.fail_parser(error);
    out.reset();
    return true;
  }
  return read_column(r, v, out.emplace());
}

bool read_columns(Reader& r, od::value& v, std::vector<std::size_t>& out) {
  return read_each(r, v, out,
                   [&r](od::value& item, std::size_t& into) { return read_column(r, item, into); });
}

// One of ',' ';' tab '|'.
bool read_separator(Reader& r, od::value& v, char& out) {
  const std::string_view token = token_of(v);
  std::string text;
  if (!read_text(r, v, text)) return false;
  if (text.size() != 1 || std::string_view(",;\t|").find(text[0]) == std::string_view::npos) {
    return r.fail(json_error::invalid_value(token, "a separator: `,`, `;`, a tab or `|`"),
                  last_byte(token));
  }
  out = text[0];
  return true;
}

bool read_value(Reader& r, od::value& v, StatementMapping& out) {
  static constexpr std::array<std::string_view, 14> kNames = {
      "separator",       "encoding",
      "header_row",      "date_column",
      "date_order",      "description_columns",
      "amount_column",   "money_out_column",
      "money_in_column", "direction_column",
      "balance_column",  "reference_column",
      "decimal_mark",    "positive_is_money_out"};
  // The money columns are each written only when used.
  constexpr std::uint32_t kOptional = 0b0000'1111'1100'0000;
  return read_object(r, v, "struct StatementMapping", kNames, kOptional,
                     [&](std::size_t i, od::value& m) {
                       switch (i) {
                         case 0: return read_separator(r, m, out.separator);
                         case 1: return read_variant(r, m, out.encoding);
                         case 2: return read_column(r, m, out.header_row);
                         case 3: return read_column(r, m, out.date_column);
                         case 4: return read_variant(r, m, out.date_order);
                         case 5: return read_columns(r, m, out.description_columns);
                         case 6: return read_column(r, m, out.amount_column);
                         case 7: return read_column(r, m, out.money_out_column);
                         case 8: return read_column(r, m, out.money_in_column);
                         case 9: return read_column(r, m, out.direction_column);
                         case 10: return read_column(r, m, out.balance_column);
                         case 11: return read_column(r, m, out.reference_column);
                         case 12: return read_variant(r, m, out.decimal_mark);
                         default: return read_value(r, m, out.positive_is_money_out);
                       }
                     });
}

bool read_value(Reader& r, od::value& v, Account& out) {
  static constexpr std::array<std::string_view, 10> kNames = {"id",
                                                              "name",
                                                              "account_type",
                                                              "balance",
                                                              "starting_balance",
                                                              "statement_mapping",
                                                              "reconciled_date",
                                                              "reconciled_balance",
                                                              "statement_date",
                                                              "statement_balance"};
  // Only accounts with a confirmed mapping, a reconciliation or a statement's closing balance
  // have the last five.
  constexpr std::uint32_t kOptional = 0b11111U << 5;
  return read_object(r, v, "struct Account", kNames, kOptional, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_text(r, m, out.name);
      case 2: return read_value(r, m, out.account_type);
      case 3: return read_value(r, m, out.balance);
      case 4: return read_value(r, m, out.starting_balance);
      case 5: return read_value(r, m, out.statement_mapping.emplace());
      case 6: return read_value(r, m, out.reconciled_date.emplace());
      case 7: return read_value(r, m, out.reconciled_balance.emplace());
      case 8: return read_value(r, m, out.statement_date.emplace());
      default: return read_value(r, m, out.statement_balance.emplace());
    }
  });
}

bool read_value(Reader& r, od::value& v, Entry& out) {
  static constexpr std::array<std::string_view, 11> kNames = {
      "id",     "transaction_id", "date", "description",   "account_id",       "entry_type",
      "amount", "balance",        "mark", "reconciled_on", "reconciled_amount"};
  // The balance, and the mark with its reconciliation, which only confirmed entries have.
  constexpr std::uint32_t kOptional = 0b1111U << 7;
  return read_object(r, v, "struct Entry", kNames, kOptional, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_value(r, m, out.transaction_id);
      case 2: return read_value(r, m, out.date);
      case 3: return read_text(r, m, out.description);
      case 4: return read_value(r, m, out.account_id);
      case 5: return read_value(r, m, out.entry_type);
      case 6: return read_value(r, m, out.amount);
      case 7: return read_nullable(r, m, out.balance);
      case 8: return read_value(r, m, out.mark);
      case 9: return read_value(r, m, out.reconciled_on.emplace());
      default: return read_value(r, m, out.reconciled_amount.emplace());
    }
  });
}

// Most transactions have two entries: room for them up front saves growing the list.
bool read_entries(Reader& r, od::value& v, std::vector<Entry>& out) {
  out.reserve(2);
  return read_array(r, v, out);
}

bool read_value(Reader& r, od::value& v, Transaction& out) {
  static constexpr std::array<std::string_view, 5> kNames = {"id", "entries", "status",
                                                             "schedule_id", "fitid"};
  const std::uint32_t optional = 1u << 3 | 1u << 4;
  return read_object(r, v, "struct Transaction", kNames, optional,
                     [&](std::size_t i, od::value& m) {
                       switch (i) {
                         case 0: return read_value(r, m, out.id);
                         case 1: return read_entries(r, m, out.entries);
                         case 2: return read_value(r, m, out.status);
                         case 3: return read_nullable(r, m, out.schedule_id);
                         default: return read_text(r, m, out.fitid.emplace());
                       }
                     });
}

bool read_value(Reader& r, od::value& v, ScheduleEntry& out) {
  static constexpr std::array<std::string_view, 5> kNames = {"schedule_id", "description",
                                                             "account_id", "entry_type", "amount"};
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

// A currency the page could not show or read amounts beside is refused.
bool read_currency(Reader& r, od::value& v, std::optional<std::string>& out) {
  std::string_view text;
  if (!plain_string(r, v, text, "a string")) return false;
  if (currency_problem(text)) {
    return invalid_string(r, text, "a currency symbol or code of 1 to 5 characters");
  }
  out.emplace(text);
  return true;
}

bool read_value(Reader& r, od::value& v, Settings& out) {
  static constexpr std::array<std::string_view, 3> kNames = {"require_double_entry",
                                                             "number_format", "currency"};
  constexpr std::uint32_t kOptional = 1U << 1 | 1U << 2;  // only books that chose them
  return read_object(r, v, "struct Settings", kNames, kOptional, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.require_double_entry);
      case 1: return read_variant(r, m, out.number_format.emplace());
      default: return read_currency(r, m, out.currency);
    }
  });
}

bool read_value(Reader& r, od::value& v, Scheduler& out) {
  static constexpr std::array<std::string_view, 2> kNames = {"schedules", "end_date"};
  return read_object(r, v, "struct Scheduler", kNames, 0, [&](std::size_t i, od::value& m) {
    if (i == 0) return read_array(r, m, out.schedules);
    return read_optional_date(r, m, out.end_date);
  });
}

// The accounts member: an object keyed by account id, kept in the file's order; a repeated id
// keeps the later account in the earlier place.
bool read_accounts(Reader& r, od::value& v, AccountTable& out) {
  const std::string_view token = token_of(v);
  if (token.empty() || token.front() != '{') return type_error(r, v, "a map");
  od::object object;
  if (auto error = v.get_object().get(object)) return r.fail_parser(error);
  for (auto member : object) {
    if (auto error = member.error()) return r.fail_parser(error);
    od::field&& field = std::move(member).value_unsafe();  // used in place: no copy
    std::string_view key;
    if (!unescaped_key(r, field, key)) return false;
    const auto id = parse_uuid(key);
    if (!id) return invalid_string(r, key, "a UUID");
    Account account;
    if (!read_value(r, field.value(), account)) return false;
    out.insert_or_assign(*id, std::move(account));
  }
  return true;
}

bool read_value(Reader& r, od::value& v, Rule& out) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "id",        "description_match",    "description_text", "amount_min",       "amount_max",
      "money_way", "statement_account_id", "account_id",       "clean_description"};
  const std::uint32_t required = 1u << 0 | 1u << 7;
  return read_object(r, v, "struct Rule", kNames, ~required, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.id);
      case 1: return read_value(r, m, out.description_match.emplace());
      case 2: return read_text(r, m, out.description_text);
      case 3: return read_value(r, m, out.amount_min.emplace());
      case 4: return read_value(r, m, out.amount_max.emplace());
      case 5: return read_value(r, m, out.money_way.emplace());
      case 6: return read_value(r, m, out.statement_account_id.emplace());
      case 7: return read_value(r, m, out.account_id);
      default: return read_text(r, m, out.clean_description.emplace());
    }
  });
}

// A budget's months of their own: {"2027-03":"550.00"}.
bool read_overrides(Reader& r, od::value& v, std::map<Month, Decimal>& out) {
  const std::string_view token = token_of(v);
  if (token.empty() || token.front() != '{') return type_error(r, v, "a map");
  od::object object;
  if (auto error = v.get_object().get(object)) return r.fail_parser(error);
  for (auto member : object) {
    if (auto error = member.error()) return r.fail_parser(error);
    od::field&& field = std::move(member).value_unsafe();
    std::string_view key;
    if (!unescaped_key(r, field, key)) return false;
    const auto month = Month::parse(key);
    if (!month) return invalid_string(r, key, "a month such as 2027-03");
    Decimal amount;
    if (!read_value(r, field.value(), amount)) return false;
    out.insert_or_assign(*month, amount);
  }
  return true;
}

bool read_value(Reader& r, od::value& v, Budget& out) {
  static constexpr std::array<std::string_view, 3> kNames = {"account_id", "amount", "overrides"};
  return read_object(r, v, "struct Budget", kNames, 1u << 2, [&](std::size_t i, od::value& m) {
    switch (i) {
      case 0: return read_value(r, m, out.account_id);
      case 1: return read_value(r, m, out.amount);
      default: return read_overrides(r, m, out.overrides);
    }
  });
}

bool read_transactions(Reader& r, od::value& v, std::vector<Transaction>& out) {
  const char* position = nullptr;
  if (r.doc->current_location().get(position) == simdjson::SUCCESS && position < r.text_end) {
    out.reserve(static_cast<std::size_t>(r.text_end - position) / detail::kTransactionBytesAtLeast);
  }
  return read_array(r, v, out);
}

bool read_value(Reader& r, od::value& v, Books& out) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "id",           "name",     "version", "accounts", "scheduler",
      "transactions", "settings", "rules",   "budgets"};
  return read_object(r, v, "struct Books", kNames, 1u << 7 | 1u << 8,
                     [&](std::size_t i, od::value& m) {
                       switch (i) {
                         case 0: return read_value(r, m, out.id);
                         case 1: return read_text(r, m, out.name);
                         case 2: return read_text(r, m, out.version);
                         case 3: return read_accounts(r, m, out.accounts);
                         case 4: return read_value(r, m, out.scheduler);
                         case 5: return read_transactions(r, m, out.transactions);
                         case 6: return read_value(r, m, out.settings);
                         case 7: return read_array(r, m, out.rules);
                         default: return read_array(r, m, out.budgets);
                       }
                     });
}

template <class T>
bool read_value(Reader& r, od::value& v, std::vector<T>& out) {
  return read_array(r, v, out);
}

// " at line L column C" for the failure's byte offset in the text (both counted from 1).
std::string location_of(const Reader& r) {
  // A failure found in unescaped text (the parser's own buffer) has no place in the input;
  // it is reported at the end.
  const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const char* at = r.where ? r.where : r.text_end;
  if (address(at) + 1 < address(r.text) || address(at) > address(r.text_end)) at = r.text_end;
  if (address(at) < address(r.text)) at = r.text;  // the wrapping '['

  // Counted on from the text still held; a place in the text given back (never one the
  // parser fails at) is reported where that text ended.
  if (address(at) < address(r.released)) at = r.released;
  std::size_t line = r.released_line;
  const char* line_start = r.released_line_start;
  for (const char* p = r.released; p < at; ++p) {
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
                                            bool with_location, std::size_t release_step = 0) {
  Reader r;
  r.text = wrapped.data() + 1;
  r.text_end = wrapped.data() + wrapped.size() - 1;
  r.release_step = release_step;
  r.released = r.text;
  r.released_line_start = r.text;
  // A text nested past the limit is refused as such whatever else is wrong with it. The readers
  // descend only through the records' own few levels, and the members they skip are measured as
  // they are skipped (shallow_enough), so a whole pass over the text for its depth is needed
  // only once something has failed. Text already handed back is not read again.
  const auto failed = [&]() -> std::unexpected<std::string> {
    if (r.released == r.text) {
      if (auto deep =
              too_deep(std::string_view(r.text, static_cast<std::size_t>(r.text_end - r.text)))) {
        r.message.clear();
        r.fail(too_deep_text(), r.text + deep->offset);
      }
    }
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
    if (auto error = element.error()) {
      r.fail_parser(error);
      return failed();
    }
    od::value&& item = std::move(element).value_unsafe();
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

bool read_transaction_piece(od::parser& parser, simdjson::padded_string_view piece,
                            std::vector<Transaction>& out) {
  Reader r;
  r.text = piece.data() + 1;
  r.text_end = piece.data() + piece.size() - 1;
  // In the books text this array is the transactions member's (one level deeper than the
  // wrapper the parser is given here would be), inside the books object.
  r.levels_outside = 2;
  od::document doc;
  if (parser.iterate(piece).get(doc) != simdjson::SUCCESS) return false;
  r.doc = &doc;
  od::array array;
  if (doc.get_array().get(array) != simdjson::SUCCESS) return false;
  for (auto element : array) {
    if (element.error()) return false;
    od::value&& item = std::move(element).value_unsafe();
    if (!read_value(r, item, out.emplace_back())) return false;
  }
  // Read to its end: the parser has no place left to stand on.
  const char* next = nullptr;
  return doc.current_location().get(next) == simdjson::OUT_OF_BOUNDS;
}

simdjson::padded_string wrap(std::string_view text) {
  simdjson::padded_string wrapped(text.size() + 2);
  char* data = wrapped.data();
  // simdjson's buffer comes from a non-throwing allocation; out of memory is reported the way
  // every other allocation reports it, never as a write through a null buffer.
  if (data == nullptr) throw std::bad_alloc();
  data[0] = '[';
  if (!text.empty()) std::memcpy(data + 1, text.data(), text.size());
  data[text.size() + 1] = ']';
  return wrapped;
}

std::expected<Books, std::string> parse_books(simdjson::padded_string_view wrapped,
                                              std::size_t release_step) {
  return parse_wrapped<Books>(wrapped, true, release_step);
}

}  // namespace detail

template <class T>
std::expected<T, std::string> from_json(std::string_view json) {
  const simdjson::padded_string wrapped = detail::wrap(json);
  return parse_wrapped<T>(simdjson::padded_string_view(wrapped), std::is_same_v<T, Books>);
}

template std::expected<std::string, std::string> from_json<std::string>(std::string_view);
template std::expected<Uuid, std::string> from_json<Uuid>(std::string_view);
template std::expected<Decimal, std::string> from_json<Decimal>(std::string_view);
template std::expected<Date, std::string> from_json<Date>(std::string_view);
template std::expected<AccountType, std::string> from_json<AccountType>(std::string_view);
template std::expected<Side, std::string> from_json<Side>(std::string_view);
template std::expected<TransactionStatus, std::string> from_json<TransactionStatus>(
    std::string_view);
template std::expected<ScheduleEnum, std::string> from_json<ScheduleEnum>(std::string_view);
template std::expected<EntryMark, std::string> from_json<EntryMark>(std::string_view);
template std::expected<DateOrder, std::string> from_json<DateOrder>(std::string_view);
template std::expected<TextEncoding, std::string> from_json<TextEncoding>(std::string_view);
template std::expected<Account, std::string> from_json<Account>(std::string_view);
template std::expected<StatementMapping, std::string> from_json<StatementMapping>(std::string_view);
template std::expected<Entry, std::string> from_json<Entry>(std::string_view);
template std::expected<Transaction, std::string> from_json<Transaction>(std::string_view);
template std::expected<ScheduleEntry, std::string> from_json<ScheduleEntry>(std::string_view);
template std::expected<Schedule, std::string> from_json<Schedule>(std::string_view);
template std::expected<Settings, std::string> from_json<Settings>(std::string_view);
template std::expected<Scheduler, std::string> from_json<Scheduler>(std::string_view);
template std::expected<Books, std::string> from_json<Books>(std::string_view);
template std::expected<Rule, std::string> from_json<Rule>(std::string_view);
template std::expected<Budget, std::string> from_json<Budget>(std::string_view);
template std::expected<std::vector<Rule>, std::string> from_json<std::vector<Rule>>(
    std::string_view);
template std::expected<std::vector<Uuid>, std::string> from_json<std::vector<Uuid>>(
    std::string_view);
template std::expected<std::vector<Account>, std::string> from_json<std::vector<Account>>(
    std::string_view);
template std::expected<std::vector<Entry>, std::string> from_json<std::vector<Entry>>(
    std::string_view);
template std::expected<std::vector<Transaction>, std::string> from_json<std::vector<Transaction>>(
    std::string_view);
template std::expected<std::vector<ScheduleEntry>, std::string>
    from_json<std::vector<ScheduleEntry>>(std::string_view);
template std::expected<std::vector<Schedule>, std::string> from_json<std::vector<Schedule>>(
    std::string_view);

}  // namespace ledger
