// Writing records as compact JSON, each record's keys in its one fixed order.
#include <array>
#include <charconv>

#include "ledger/json.hpp"

namespace ledger {

namespace {

// Turns the ledger's records into JSON text at the end of one string buffer. JsonWriter keeps a
// single flag for whether a comma is due before the next item, and the write_json overloads drive
// it member by member, nesting from Books down to identifiers and amounts. Transactions and
// entries skip most of those steps: one raw call settles the comma, then they append straight to
// the buffer. Between accounts, schedules and transactions, checkpoint may hand the buffer to a
// drain, so a document can leave in pieces. Whatever is written after the last checkpoint is still
// in the buffer at the end.
constexpr char kHex[] = "0123456789abcdef";

// True for the bytes JSON requires to be escaped inside a string.
constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The same test as a table: one look-up a byte in the scan below.
constexpr std::array<bool, 256> kNeedsEscape = [] {
  std::array<bool, 256> table{};
  // The counter is wider than a byte on purpose: an unsigned char would wrap from 255 to 0 and the
  // loop would not end.
  for (unsigned c = 0; c < 256; ++c) table[c] = needs_escape(static_cast<unsigned char>(c));
  return table;
}();

// Copies the clean stretches between escapes in one append each, rather than byte by byte. For a"b
// the quote at index 1 flushes a, writes \" and moves run to 2, and the last append adds b. Bytes
// from 0x80 up are not escaped, so UTF-8 text passes through unchanged and unchecked.
void append_escaped(std::string& out, std::string_view text) {
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and index before the table
    // without this cast.
    const auto c = static_cast<unsigned char>(text[i]);
    if (!kNeedsEscape[c]) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(code, sizeof code);
      }
    }
  }
  // The tail after the last escape, or the whole text when nothing needed one. If the last byte
  // was escaped, run equals the size and this adds nothing.
  out.append(text.data() + run, text.size() - run);
}

template <class Int>
void append_integer(std::string& out, Int value) {
  // The longest 64-bit values, signed or unsigned, take 20 characters, as in -9223372036854775808.
  // The conversion therefore always fits, and its error code is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

JsonWriter::JsonWriter(std::string& out, Drain drain, std::size_t drain_at)
    : out_(out), drain_(std::move(drain)), drain_at_(drain_at) {}

// Each key and value starts here. The flag lives in the writer and is not read off the last byte
// of the buffer, so a comma that is due is still written after a drain has emptied the buffer.
void JsonWriter::separate() {
  if (need_comma_) out_.push_back(',');
}

void JsonWriter::begin_object() {
  separate();
  out_.push_back('{');
  need_comma_ = false;
}

// One flag is enough for any depth of nesting: a closed object is itself a finished item of
// whatever encloses it, so a comma is due next even if the object was empty. The writer does not
// check that begin and end calls match.
void JsonWriter::end_object() {
  out_.push_back('}');
  need_comma_ = true;
}

void JsonWriter::begin_array() {
  separate();
  out_.push_back('[');
  need_comma_ = false;
}

void JsonWriter::end_array() {
  out_.push_back(']');
  need_comma_ = true;
}

// Clears the flag so that the value follows its colon without a comma. The sequence key a, integer
// 1, key b gives "a":1,"b": and each key must be followed by exactly one value.
void JsonWriter::key(std::string_view name) {
  separate();
  out_.push_back('"');
  append_escaped(out_, name);
  out_.append("\":");
  need_comma_ = false;
}

void JsonWriter::string(std::string_view text) {
  separate();
  out_.push_back('"');
  append_escaped(out_, text);
  out_.push_back('"');
  need_comma_ = true;
}

// The text goes in as it is, without escaping or checking, and counts as a whole value even when
// it is empty or only the start of one. A caller that passes just a beginning must append the rest
// to the buffer itself, since the next call on the writer would put a comma in the middle.
void JsonWriter::raw(std::string_view json) {
  separate();
  out_.append(json);
  need_comma_ = true;
}

void JsonWriter::boolean(bool value) { raw(value ? "true" : "false"); }

void JsonWriter::integer(std::int64_t value) {
  separate();
  append_integer(out_, value);
  need_comma_ = true;
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  separate();
  append_integer(out_, value);
  need_comma_ = true;
}

// The threshold is a trigger and not a cap: the buffer grows past it by up to whatever is written
// between two checkpoints. Without a drain, everything simply stays in the buffer.
void JsonWriter::checkpoint() {
  if (drain_ && out_.size() >= drain_at_) drain_(out_);
}

// Identifiers, amounts and dates never need escaping, so they go straight into the buffer.
namespace {

template <class T>
void write_unescaped(JsonWriter& w, const T& value) {
  // The opening quote goes through raw so that a due comma lands before it. The text and closing
  // quote then bypass the writer, because its flag already says the value is done.
  w.raw("\"");
  std::string& out = w.buffer();
  value.append_to(out);
  out.push_back('"');
}

// The enumerations' names are plain ASCII letters as well.
template <class E>
void write_name(JsonWriter& w, E value) {
  w.raw("\"");
  std::string& out = w.buffer();
  out.append(name_of(value));
  out.push_back('"');
}

}  // namespace

void write_json(JsonWriter& w, const Uuid& value) { write_unescaped(w, value); }
void write_json(JsonWriter& w, const Decimal& value) { write_unescaped(w, value); }
void write_json(JsonWriter& w, const Date& value) { write_unescaped(w, value); }

void write_json_optional_date(JsonWriter& w, const std::optional<Date>& value) {
  if (value) {
    write_json(w, *value);
  } else {
    // An empty date becomes the quoted string "null", not the bare literal that an entry's balance
    // or a transaction's schedule_id uses.
    w.raw("\"null\"");
  }
}

void write_json(JsonWriter& w, AccountType value) { write_name(w, value); }
void write_json(JsonWriter& w, Side value) { write_name(w, value); }
void write_json(JsonWriter& w, TransactionStatus value) { write_name(w, value); }
void write_json(JsonWriter& w, EntryMark value) { write_name(w, value); }
void write_json(JsonWriter& w, ScheduleEnum value) { write_name(w, value); }

void write_json(JsonWriter& w, const Account& value) {
  w.begin_object();
  w.key("id");
  write_json(w, value.id);
  w.key("name");
  w.string(value.name);
  w.key("account_type");
  write_json(w, value.account_type);
  w.key("balance");
  write_json(w, value.balance);
  w.key("starting_balance");
  write_json(w, value.starting_balance);
  // Absent, not null: books without a mapping keep their exact bytes.
  if (value.statement_mapping) {
    w.key("statement_mapping");
    write_json(w, *value.statement_mapping);
  }
  // Likewise absent until the account is reconciled or a statement gives a closing balance.
  if (value.reconciled_date) {
    w.key("reconciled_date");
    write_json(w, *value.reconciled_date);
  }
  if (value.reconciled_balance) {
    w.key("reconciled_balance");
    write_json(w, *value.reconciled_balance);
  }
  if (value.statement_date) {
    w.key("statement_date");
    write_json(w, *value.statement_date);
  }
  if (value.statement_balance) {
    w.key("statement_balance");
    write_json(w, *value.statement_balance);
  }
  w.end_object();
}

namespace {

void write_optional_column(JsonWriter& w, std::string_view key,
                           const std::optional<std::size_t>& column) {
  // Tested before the key is written, since a key without a value would break the JSON. The test
  // is for presence, so column 0 is written like any other.
  if (!column) return;
  w.key(key);
  w.unsigned_integer(*column);
}

}  // namespace

void write_json(JsonWriter& w, const StatementMapping& value) {
  w.begin_object();
  w.key("separator");
  // A view of exactly one character, as a lone char has no terminator to stop at. It goes through
  // escaping, so a tab separator comes out as \t.
  w.string(std::string_view(&value.separator, 1));
  w.key("encoding");
  write_name(w, value.encoding);
  w.key("header_row");
  w.unsigned_integer(value.header_row);
  w.key("date_column");
  w.unsigned_integer(value.date_column);
  w.key("date_order");
  write_name(w, value.date_order);
  w.key("description_columns");
  w.begin_array();
  for (const std::size_t column : value.description_columns) w.unsigned_integer(column);
  w.end_array();
  write_optional_column(w, "amount_column", value.amount_column);
  write_optional_column(w, "money_out_column", value.money_out_column);
  write_optional_column(w, "money_in_column", value.money_in_column);
  write_optional_column(w, "direction_column", value.direction_column);
  write_optional_column(w, "balance_column", value.balance_column);
  write_optional_column(w, "reference_column", value.reference_column);
  w.key("decimal_mark");
  write_name(w, value.decimal_mark);
  w.key("positive_is_money_out");
  w.boolean(value.positive_is_money_out);
  w.end_object();
}

// Entries and transactions are most of a books file. Their member names need no escaping, so
// they go into the buffer as fixed pieces between their values: the same text as member by
// member, in a fraction of the steps.
namespace {

// Each fixed piece closes the quote of the value before it and opens the quote of the next, so
// pieces cannot be reordered or dropped singly. It writes no comma ahead of the entry; callers do
// that.
void append_entry(std::string& out, const Entry& value) {
  out.append(R"({"id":")");
  value.id.append_to(out);
  out.append(R"(","transaction_id":")");
  value.transaction_id.append_to(out);
  out.append(R"(","date":")");
  value.date.append_to(out);
  out.append(R"(","description":")");
  append_escaped(out, value.description);
  out.append(R"(","account_id":")");
  value.account_id.append_to(out);
  out.append(R"(","entry_type":")");
  out.append(name_of(value.entry_type));
  out.append(R"(","amount":")");
  value.amount.append_to(out);
  // The balance key is always present, with null when there is none. Both branches leave the value
  // closed, which is why the optional pieces below start with a comma and not a quote.
  if (value.balance) {
    out.append(R"(","balance":")");
    value.balance->append_to(out);
    out.push_back('"');
  } else {
    out.append(R"(","balance":null)");
  }
  // Uncleared entries, most of most books, keep their exact bytes.
  if (value.mark != EntryMark::Uncleared) {
    out.append(R"(,"mark":")");
    out.append(name_of(value.mark));
    out.push_back('"');
  }
  if (value.reconciled_on) {
    out.append(R"(,"reconciled_on":")");
    value.reconciled_on->append_to(out);
    out.push_back('"');
  }
  if (value.reconciled_amount) {
    out.append(R"(,"reconciled_amount":")");
    value.reconciled_amount->append_to(out);
    out.push_back('"');
  }
  out.push_back('}');
}

}  // namespace

void write_json(JsonWriter& w, const Entry& value) {
  w.raw("");  // the comma before the entry, when one is due
  append_entry(w.buffer(), value);
}

void write_json(JsonWriter& w, const Transaction& value) {
  w.raw(R"({"id":")");  // with the comma before it when one is due
  std::string& out = w.buffer();
  value.id.append_to(out);
  out.append(R"(","entries":[)");
  for (std::size_t i = 0; i < value.entries.size(); ++i) {
    // These entries bypass the writer, so its flag cannot place their commas; the index does. The
    // flag stays true from the raw call above, which is right for whatever follows the
    // transaction.
    if (i > 0) out.push_back(',');
    append_entry(out, value.entries[i]);
  }
  out.append(R"(],"status":")");
  out.append(name_of(value.status));
  // Stops before the opening quote, because the value may be an unquoted null.
  out.append(R"(","schedule_id":)");
  if (value.schedule_id) {
    out.push_back('"');
    value.schedule_id->append_to(out);
    out.push_back('"');
  } else {
    out.append("null");
  }
  // Written only for imported rows, so other books keep their exact bytes.
  if (value.fitid) {
    out.append(R"(,"fitid":")");
    append_escaped(out, *value.fitid);
    out.push_back('"');
  }
  out.push_back('}');
}

void write_json(JsonWriter& w, TextMatch value) { write_name(w, value); }
void write_json(JsonWriter& w, MoneyWay value) { write_name(w, value); }

// Only the conditions and actions a rule has are written.
void write_json(JsonWriter& w, const Budget& value) {
  w.begin_object();
  w.key("account_id");
  write_json(w, value.account_id);
  w.key("amount");
  write_json(w, value.amount);
  w.key("overrides");
  // The object is written even with no overrides, as {}, unlike the optional members elsewhere
  // that vanish with their key.
  w.begin_object();
  for (const auto& [month, amount] : value.overrides) {
    w.key(month.to_string());
    write_json(w, amount);
  }
  w.end_object();
  w.end_object();
}

void write_json(JsonWriter& w, const Rule& value) {
  w.begin_object();
  w.key("id");
  write_json(w, value.id);
  // The match kind decides for both members: without it, description_text is left out whatever it
  // holds.
  if (value.description_match) {
    w.key("description_match");
    write_json(w, *value.description_match);
    w.key("description_text");
    w.string(value.description_text);
  }
  // Presence is tested, not value, so a limit of zero is still written.
  if (value.amount_min) {
    w.key("amount_min");
    write_json(w, *value.amount_min);
  }
  if (value.amount_max) {
    w.key("amount_max");
    write_json(w, *value.amount_max);
  }
  if (value.money_way) {
    w.key("money_way");
    write_json(w, *value.money_way);
  }
  if (value.statement_account_id) {
    w.key("statement_account_id");
    write_json(w, *value.statement_account_id);
  }
  w.key("account_id");
  write_json(w, value.account_id);
  if (value.clean_description) {
    w.key("clean_description");
    w.string(*value.clean_description);
  }
  w.end_object();
}

void write_json(JsonWriter& w, const ScheduleEntry& value) {
  write_object(w, Member{"schedule_id", value.schedule_id},
               Member{"description", value.description}, Member{"account_id", value.account_id},
               Member{"entry_type", value.entry_type}, Member{"amount", value.amount});
}

void write_json(JsonWriter& w, const Schedule& value) {
  write_object(w, Member{"id", value.id}, Member{"name", value.name},
               Member{"period", value.period}, Member{"frequency", value.frequency},
               Member{"start_date", value.start_date}, Member{"end_date", value.end_date},
               Member{"last_date", value.last_date}, Member{"entries", value.entries});
}

void write_json(JsonWriter& w, NumberFormat value) { write_name(w, value); }

// The display members only when chosen, so books that never chose keep their exact bytes.
void write_json(JsonWriter& w, const Settings& value) {
  w.begin_object();
  w.key("require_double_entry");
  w.boolean(value.require_double_entry);
  if (value.number_format) {
    w.key("number_format");
    write_json(w, *value.number_format);
  }
  if (value.currency) {
    w.key("currency");
    w.string(*value.currency);
  }
  w.end_object();
}

void write_json(JsonWriter& w, const Scheduler& value) {
  w.begin_object();
  w.key("schedules");
  w.begin_array();
  for (const Schedule& schedule : value.schedules) {
    write_json(w, schedule);
    // The array is still open here, so what a drain receives is a piece of the document and not
    // valid JSON by itself.
    w.checkpoint();
  }
  w.end_array();
  w.key("end_date");
  write_json_optional_date(w, value.end_date);
  w.end_object();
}

void write_json(JsonWriter& w, const Books& value) {
  w.begin_object();
  w.key("id");
  write_json(w, value.id);
  w.key("name");
  w.string(value.name);
  w.key("version");
  w.string(value.version);
  w.key("accounts");
  w.begin_object();
  for (const auto& [id, account] : value.accounts) {
    // The id is written twice, here as the member name and again inside the account record.
    w.key(id.to_string());
    write_json(w, account);
    w.checkpoint();
  }
  w.end_object();
  w.key("scheduler");
  write_json(w, value.scheduler);
  w.key("transactions");
  w.begin_array();
  for (const Transaction& transaction : value.transactions) {
    write_json(w, transaction);
    // Called between transactions, never inside one, because write_json for a transaction holds a
    // reference to the buffer and appends to it throughout.
    w.checkpoint();
  }
  w.end_array();
  w.key("settings");
  write_json(w, value.settings);
  // Written only when there is one, so books without rules keep their exact bytes.
  if (!value.rules.empty()) {
    w.key("rules");
    write_json(w, value.rules);
  }
  if (!value.budgets.empty()) {
    w.key("budgets");
    write_json(w, value.budgets);
  }
  w.end_object();
}

}  // namespace ledger
