/*
 * Checks that ledger records are read from JSON and written back as the exact text expected, and
 * that bad input is refused with exact words. The sample records are in the writer's own form, so
 * tests either send them through from_json and to_json unchanged or edit a copy by find and
 * replace to get another accepted form or a broken one. Later tests turn to the nesting limit,
 * which is checked before the readers descend, and to the line and column that errors from whole
 * books carry. The last one calls the books parser directly, to compare a text that is kept with
 * one handed back during the read.
 */
#include "ledger/json.hpp"

#include <gtest/gtest.h>

#include "json_document.hpp"
#include "ledger/json_depth.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// Member order and spacing are those to_json writes, because tests compare its output with this
// text byte for byte. Other tests search it for pieces such as "name" or Bank, so a change here
// can break their edits.
constexpr std::string_view kAccount =
    R"({"id":"00000000-0000-0000-0000-000000000001","name":"Bank","account_type":"Asset",)"
    R"("balance":"0","starting_balance":"100.00"})";
// The text null occurs once, as the balance, and a later test relies on that when it replaces the
// first null it finds.
constexpr std::string_view kEntry =
    R"({"id":"00000000-0000-0000-0000-000000000002","transaction_id":)"
    R"("00000000-0000-0000-0000-000000000003","date":"2023-01-05","description":"Shop",)"
    R"("account_id":"00000000-0000-0000-0000-000000000001","entry_type":"Credit",)"
    R"("amount":"20.50","balance":null})";
// The end date is the string "null", not a JSON null: that is how a schedule without an end is
// written, and a bare null is refused as an invalid type.
constexpr std::string_view kSchedule =
    R"({"id":"00000000-0000-0000-0000-000000000004","name":"Rent","period":"Months",)"
    R"("frequency":1,"start_date":"2023-01-31","end_date":"null","last_date":"2023-04-30",)"
    R"("entries":[{"schedule_id":"00000000-0000-0000-0000-000000000004","description":"Rent",)"
    R"("account_id":"00000000-0000-0000-0000-000000000001","entry_type":"Debit",)"
    R"("amount":"1200.00"}]})";

// Works only for text already in the writer's form, since the result is compared byte for byte. A
// failed ASSERT leaves this helper alone, so the calling test goes on to its next record.
template <class T>
void expect_round_trip(std::string_view text) {
  const auto value = from_json<T>(text);
  ASSERT_TRUE(value.has_value()) << value.error();
  EXPECT_EQ(to_json(*value), text);
}

TEST(JsonTest, RecordsRoundTripToTheSameText) {
  expect_round_trip<Account>(kAccount);
  expect_round_trip<Entry>(kEntry);
  // A running balance, a debit and a description that needs escapes.
  expect_round_trip<Entry>(R"({"id":"00000000-0000-0000-0000-000000000002","transaction_id":)"
                           R"("00000000-0000-0000-0000-000000000003","date":"2023-01-05",)"
                           R"("description":"say \"hi\"\n\\ \u0001","account_id":)"
                           R"("00000000-0000-0000-0000-000000000001","entry_type":"Debit",)"
                           R"("amount":"0.5","balance":"-12.30"})");
  expect_round_trip<Schedule>(kSchedule);
  expect_round_trip<Settings>(R"({"require_double_entry":true})");
  expect_round_trip<Transaction>(std::string(R"({"id":"00000000-0000-0000-0000-000000000003",)") +
                                 R"("entries":[)" + std::string(kEntry) +
                                 R"(],"status":"Recorded","schedule_id":null})");
  // The opposite of the transaction above: no entries, the other status, and a schedule_id that is
  // set where the first has null.
  expect_round_trip<Transaction>(
      R"({"id":"00000000-0000-0000-0000-000000000003","entries":[],"status":"Projected",)"
      R"("schedule_id":"00000000-0000-0000-0000-000000000004"})");
  // The same account twice, with one id: a plain list keeps both, in order, while the accounts map
  // of the books holds one account per key.
  expect_round_trip<std::vector<Account>>("[" + std::string(kAccount) + "," +
                                          std::string(kAccount) + "]");
  expect_round_trip<std::vector<Schedule>>("[]");
}

// Each enumeration value is written by its name and read back from it, and nothing else reads.
template <class E>
void expect_names_round_trip(std::size_t count) {
  // The count is given by the caller and checked against the name table, so a new enumerator fails
  // here until the calls below are updated. The loop casts 0 to count - 1 to the enum, which needs
  // enumerators numbered from zero without gaps.
  ASSERT_EQ(EnumNames<E>::values.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = static_cast<E>(i);
    const std::string name(name_of(value));
    SCOPED_TRACE(name);
    EXPECT_EQ(to_json(value), "\"" + name + "\"");
    EXPECT_EQ(from_json<E>(to_json(value)), value);
    EXPECT_EQ(from_name<E>(name), value);
    std::string lower = name;
    // Shifts the first letter to lower case, so Equity becomes equity, which must not read. This
    // needs names that begin with an ASCII capital.
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    EXPECT_FALSE(from_name<E>(lower).has_value());
  }
}

TEST(JsonTest, EnumerationsAreReadAndWrittenByTheirNames) {
  expect_names_round_trip<AccountType>(5);
  expect_names_round_trip<Side>(2);
  expect_names_round_trip<TransactionStatus>(2);
  expect_names_round_trip<ScheduleEnum>(4);
  // The helper takes its names from name_of itself, so it would still pass with two names swapped.
  // These lines tie an enumerator to its spelling.
  EXPECT_EQ(name_of(AccountType::Equity), "Equity");
  EXPECT_EQ(name_of(ScheduleEnum::Years), "Years");
}

TEST(JsonTest, TextReadsWithItsEscapesUndone) {
  EXPECT_EQ(from_json<std::string>(R"( "say \"hi\"\n\u00e9" )"), "say \"hi\"\n\xC3\xA9");
  EXPECT_EQ(from_json<std::string>("5").error(), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(from_json<std::string>(R"("a" "b")").error(), "trailing characters");
}

TEST(JsonTest, BooksAreWrittenMemberByMember) {
  Books books = Books::build_empty("Home");
  // The expected text spells out the id, so the books need a known one. The argument of id() is
  // the number the UUID ends in: id(9) ends in 0009.
  books.id = id(9);
  add_account(books, *from_json<Account>(kAccount));
  books.scheduler.schedules.push_back(*from_json<Schedule>(kSchedule));
  // Sets a real date, which is written as a plain date string; the schedule inside keeps its
  // "null" end date, so both forms appear in one text.
  books.scheduler.end_date = day("2023-05-15");
  const std::string expected =
      R"({"id":"00000000-0000-0000-0000-000000000009","name":"Home","version":"0.0.3",)"
      R"("accounts":{"00000000-0000-0000-0000-000000000001":)" +
      std::string(kAccount) + R"(},"scheduler":{"schedules":[)" + std::string(kSchedule) +
      R"(],"end_date":"2023-05-15"},"transactions":[],"settings":{"require_double_entry":false}})";
  EXPECT_EQ(to_json(books), expected);
  const auto back = from_json<Books>(expected);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, books);
}

TEST(JsonTest, TextIsEscapedAsJsonRequires) {
  Account a = *from_json<Account>(kAccount);
  using namespace std::string_literals;
  // The s suffix makes a std::string that keeps the zero byte and what follows it; a plain literal
  // passed as a pointer would end there.
  a.name = "q\"b\\s/n\nt\tr\rb\bf\fc\x01\x1f\0\x7f caf\xc3\xa9 \xe2\x82\xac"s;
  const std::string text = to_json(a);
  EXPECT_NE(text.find(R"("name":"q\"b\\s/n\nt\tr\rb\bf\fc\u0001\u001f\u0000)"
                      "\x7f caf\xc3\xa9 \xe2\x82\xac\","),
            std::string::npos)
      << text;
  EXPECT_EQ(from_json<Account>(text)->name, a.name);
}

// An amount may come as a string or as a number but is written as a string in both cases, with any
// exponent worked out: 1.5e3 becomes 1500 and 2.5E-1 becomes 0.25.
TEST(JsonTest, AmountsReadFromStringsAndNumbers) {
  static const struct {
    std::string_view json;
    std::string_view written;
  } cases[] = {
      {R"("100.00")", R"("100.00")"},
      {"0", R"("0")"},
      {R"("1.5e3")", R"("1500")"},
      {"-7", R"("-7")"},
      {"1.25", R"("1.25")"},
      {"2.5E-1", R"("0.25")"},
      {"12345678901234567890123", R"("12345678901234567890123")"},  // beyond 64 bits, exact
      {R"("-0.5")", R"("-0.5")"},
      {R"("1.10")", R"("1.10")"},  // a string keeps its scale
      {"1.10", R"("1.1")"},        // a JSON fraction reads as its shortest decimal text
      {"2.0", R"("2")"},
      {"1e2", R"("100")"},
      {"100", R"("100")"},  // an integer keeps its digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto value = from_json<Decimal>(c.json);
    ASSERT_TRUE(value.has_value()) << value.error();
    EXPECT_EQ(to_json(*value), c.written);
  }
}

TEST(JsonTest, ScalarsInEveryAcceptedForm) {
  // Capitals, missing hyphens, braces and the urn:uuid: prefix are accepted when reading, but the
  // writer has one form: lower case with hyphens.
  static const struct {
    std::string_view json;
    std::string_view written;
  } uuids[] = {
      {R"("67E55044-10B1-426F-9247-BB680E5FE0C8")", R"("67e55044-10b1-426f-9247-bb680e5fe0c8")"},
      {R"("67e5504410b1426f9247bb680e5fe0c8")", R"("67e55044-10b1-426f-9247-bb680e5fe0c8")"},
      {R"("{67e55044-10b1-426f-9247-bb680e5fe0c8}")", R"("67e55044-10b1-426f-9247-bb680e5fe0c8")"},
      {R"("urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8")",
       R"("67e55044-10b1-426f-9247-bb680e5fe0c8")"},
      {R"("00000000-0000-0000-0000-000000000000")", R"("00000000-0000-0000-0000-000000000000")"},
  };
  for (const auto& c : uuids) {
    const auto value = from_json<Uuid>(c.json);
    ASSERT_TRUE(value.has_value()) << c.json << ": " << value.error();
    EXPECT_EQ(to_json(*value), c.written);
  }
  // Month and day may be read with one digit and are written with two. The year 0099 on the next
  // line keeps its four digits, and blanks around the value are skipped.
  EXPECT_EQ(to_json(*from_json<Date>(R"("2023-2-3")")), R"("2023-02-03")");
  EXPECT_EQ(to_json(*from_json<Date>(" \"0099-12-31\"\n")), R"("0099-12-31")");
  EXPECT_EQ(*from_json<AccountType>(R"("Equity")"), AccountType::Equity);
  EXPECT_EQ(*from_json<ScheduleEnum>(R"("Weeks")"), ScheduleEnum::Weeks);
  EXPECT_EQ(*from_json<TransactionStatus>(R"("Recorded")"), TransactionStatus::Recorded);
  EXPECT_EQ(*from_json<Side>(R"("Credit")"), Side::Credit);
}

// The unknown members hide an "id" key in a nested object and an "id" string in an array. The
// reader must skip such values whole, or it would take x for the account's id or report a
// duplicate.
TEST(JsonTest, KeysInAnyOrderAndUnknownKeysIgnored) {
  const auto account = from_json<Account>(
      R"({"starting_balance":"100.00","extra":{"a":[1,{"b":null}],"id":"x"},"balance":"0",)"
      R"("account_type":"Asset","name":"Bank","ui_only":[true,"id"],)"
      R"("id":"00000000-0000-0000-0000-000000000001"})");
  ASSERT_TRUE(account.has_value()) << account.error();
  // The members came in shuffled, so equality with kAccount shows that the writer uses its own
  // order, not the order read.
  EXPECT_EQ(to_json(*account), kAccount);
}

TEST(JsonTest, MemberNamesWithBlanksAndEscapes) {
  const auto spaced = from_json<Account>(
      "{ \"id\" :\n \"00000000-0000-0000-0000-000000000001\" ,\n\t\"name\"\t:\t\"Bank\" , "
      "\"account_type\" : \"Asset\" , \"balance\" : \"0\" , \"starting_balance\" : \"100.00\" }\n");
  ASSERT_TRUE(spaced.has_value()) << spaced.error();
  EXPECT_EQ(to_json(*spaced), kAccount);

  std::string escaped(kAccount);
  escaped.replace(escaped.find(R"("name")"), 6, R"("n\u0061me")");
  const auto read = from_json<Account>(escaped);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->name, "Bank");

  escaped.insert(1, R"("\u006eame":"Other",)");
  EXPECT_EQ(from_json<Account>(escaped).error(), "duplicate field `name`");

  std::string books = to_json(Books::build_empty("Home"));
  books.replace(
      books.find(R"("accounts":{})"), 13,
      R"("accounts":{"\u0030000000a-0000-0000-0000-000000000001":)" + std::string(kAccount) + "}");
  const auto with_account = from_json<Books>(books);
  ASSERT_TRUE(with_account.has_value()) << with_account.error();
  EXPECT_TRUE(
      with_account->accounts.contains(*Uuid::parse("0000000a-0000-0000-0000-000000000001")));
}

TEST(JsonTest, OptionalValuesOfEntriesAndTransactions) {
  std::string no_balance(kEntry);
  // The 15 characters are the member with its leading comma, so what is left is still valid JSON.
  // A missing balance reads like a null one and is written back as null.
  no_balance.erase(no_balance.find(R"(,"balance":null)"), 15);
  const auto entry = from_json<Entry>(no_balance);
  ASSERT_TRUE(entry.has_value()) << entry.error();
  EXPECT_FALSE(entry->balance.has_value());
  EXPECT_EQ(to_json(*entry), kEntry);

  std::string with_balance(kEntry);
  with_balance.replace(with_balance.find("null"), 4, "\"80.10\"");
  EXPECT_EQ(from_json<Entry>(with_balance)->balance->to_string(), "80.10");

  // Here schedule_id is absent, not null, and reads as unset. Not every member is this lenient: a
  // schedule without end_date is an error.
  const auto hand_entered = from_json<Transaction>(
      R"({"id":"00000000-0000-0000-0000-000000000003","entries":[],"status":"Recorded"})");
  ASSERT_TRUE(hand_entered.has_value()) << hand_entered.error();
  EXPECT_FALSE(hand_entered->schedule_id.has_value());
}

TEST(JsonTest, ReadingErrorsUseTheReadersWords) {
  std::string schedule(kSchedule);
  // Changes the first match in a copy, so each case starts from the intact schedule. The searched
  // text must occur in kSchedule: if it does not, find gives npos and replace throws
  // std::out_of_range.
  const auto with = [&](std::string_view from, std::string_view to) {
    std::string text = schedule;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  static const std::string kTypes =
      "expected one of `Asset`, `Liability`, `Revenue`, `Expense`, `Equity`";
  // Most cases break one thing in a valid schedule. The frequency 9223372036854775808 is 2^63, one
  // more than an i64 holds, so it is an invalid value and not an invalid type. An enumeration with
  // two names is worded "expected A or B", and a longer one "expected one of".
  const struct {
    std::string json;
    std::string error;
  } cases[] = {
      {with(R"("name":"Rent",)", ""), "missing field `name`"},
      {with(R"("end_date":"null",)", ""), "missing field `end_date`"},
      {with(R"("end_date":"null")", R"("end_date":null)"), "invalid type: null, expected a string"},
      {with(R"("name":"Rent")", R"("name":5)"), "invalid type: integer `5`, expected a string"},
      {with(R"("name":"Rent")", R"("name":"Rent","name":"Rent")"), "duplicate field `name`"},
      {with(R"("period":"Months")", R"("period":"months")"),
       "unknown variant `months`, expected one of `Days`, `Weeks`, `Months`, `Years`"},
      {with(R"("entry_type":"Debit")", R"("entry_type":"debit")"),
       "unknown variant `debit`, expected `Debit` or `Credit`"},
      {with(R"("frequency":1)", R"("frequency":1.5)"),
       "invalid type: floating point `1.5`, expected i64"},
      {with(R"("frequency":1)", R"("frequency":"1")"), "invalid type: string \"1\", expected i64"},
      {with(R"("frequency":1)", R"("frequency":9223372036854775808)"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {with(R"("start_date":"2023-01-31")", R"("start_date":"2023-02-30")"),
       "invalid value: string \"2023-02-30\", expected a date as year-month-day"},
      {with(R"("entries":[)", R"("entries":{)"), "invalid type: map, expected a sequence"},
      {with(R"(,"period")", R"( "period")"), "expected value, `,` or a closing bracket"},
      {with(R"("amount":"1200.00")", R"("amount":"12x")"),
       "invalid value: `12x`, expected a decimal amount (invalid decimal number)"},
      {with(R"("amount":"1200.00")", R"("amount":true)"),
       "invalid type: boolean `true`, expected a decimal amount"},
      {with(R"("id":"00000000-0000-0000-0000-000000000004",)", R"("id":"nope",)"),
       "invalid value: string \"nope\", expected a UUID"},
      {schedule + " x", "trailing characters"},
      {schedule + " {}", "trailing characters"},
      {"[1]", "invalid type: sequence, expected struct Schedule"},
      {"", "EOF while parsing a value"},
      {R"({"id":"00000000-0000-0000-0000-000000000004")",
       "expected value, `,` or a closing bracket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto result = from_json<Schedule>(c.json);
    ASSERT_FALSE(result.has_value());
    // Compared whole: an error from a single schedule has no line and column after it, unlike one
    // from Books.
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(from_json<AccountType>(R"("asset")").error(), "unknown variant `asset`, " + kTypes);
  EXPECT_EQ(from_json<Settings>(R"({"require_double_entry":"yes"})").error(),
            "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(from_json<Date>(R"("2023-01-05x")").error(),
            "invalid value: string \"2023-01-05x\", expected a date as year-month-day");
  EXPECT_EQ(from_json<std::vector<Entry>>("{}").error(), "invalid type: map, expected a sequence");
}

TEST(JsonTest, MalformedTextIsRefused) {
  // Each case is pasted between head and tail where the value of name belongs, and may bring
  // further members of its own. The tail is well formed, so the fault comes from the pasted piece.
  const std::string head = R"({"id":"00000000-0000-0000-0000-000000000001","name":)";
  const std::string tail = R"(,"account_type":"Asset","balance":"0","starting_balance":"1"})";
  // The tab in the first case is a real tab byte, while the raw strings hold their backslashes as
  // text. The unclosed [1,2 takes in ,"account_type" from the tail as a third element, and the
  // colon after that is where a comma or bracket was expected. The two bad numbers must be
  // reported before the tail's second balance is reached.
  static const struct {
    std::string_view name;
    std::string_view error;
  } cases[] = {
      {"\"tab\there\"", "control character found while parsing a string"},
      {R"("\ud800")", "invalid escape in string"},
      {R"("\q")", "invalid escape in string"},
      {"nul", "expected value"},
      {R"("x","balance":01)", "invalid number"},
      {R"("x","balance":-)", "invalid number"},
      {R"("x","junk":[1,2)", "expected value, `,` or a closing bracket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = from_json<Account>(head + std::string(c.name) + tail);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(from_json<Account>(head + R"("\u00e9\ud83d\ude00")" + tail)->name,
            "\xc3\xa9\xf0\x9f\x98\x80");
}

// The readers descend one call per level: a text nested far past the limit must be refused
// before they run out of stack. Brackets inside strings are text, not nesting.
TEST(JsonTest, DeepNestingIsRefusedBeforeItIsRead) {
  const std::string head = R"({"id":"00000000-0000-0000-0000-000000000001","name":"x","junk":)";
  const std::string tail = R"(,"account_type":"Asset","balance":"0","starting_balance":"1"})";
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The limit itself is allowed: 255 arrays inside the account make 256 levels and are read, and
  // 256 arrays make 257 and are refused.
  static const struct {
    std::size_t depth;
    bool refused;
  } cases[] = {{kMaxJsonDepth - 1, false}, {kMaxJsonDepth, true}, {100'000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    // The account itself is the first level.
    const auto result = from_json<Account>(head + nested(c.depth) + tail);
    EXPECT_EQ(!result.has_value(), c.refused);
    if (c.refused) {
      EXPECT_EQ(result.error(), "nested deeper than 256 levels");
    }
  }
  // These are never closed, so a pass that counted brackets inside a string would refuse the
  // account.
  const std::string brackets(100'000, '[');
  EXPECT_EQ(
      from_json<Account>(R"({"id":"00000000-0000-0000-0000-000000000001","name":")" + brackets +
                         R"(","account_type":"Asset","balance":"0",)"
                         R"("starting_balance":"1"})")
          ->name,
      brackets);
  // An escaped quote does not end the string; an escaped backslash before a quote does.
  const std::string quoted_head = R"({"id":"00000000-0000-0000-0000-000000000001","name":)";
  const std::string quoted_tail =
      R"(,"account_type":"Asset","balance":"0","starting_balance":"1"})";
  EXPECT_EQ(from_json<Account>(quoted_head + R"("a\\\")" + brackets + R"(\"")" + quoted_tail)->name,
            "a\\\"" + brackets + "\"");
  EXPECT_EQ(
      from_json<Account>(quoted_head + R"("a\\",)" + R"("junk":)" + nested(100'000) + quoted_tail)
          .error(),
      "nested deeper than 256 levels");
  // A member no reader knows, deep inside books (books, transactions, a transaction, its entries,
  // an entry: five levels around it), counts those levels too.
  const std::string books_text = to_json(many_transactions(3));
  for (const auto& c : cases) {
    // The account adds one level around the junk and the books add five, so four fewer arrays
    // reach the same total: 255 - 4 + 5 = 256 is read, and 256 - 4 + 5 = 257 is refused.
    const std::size_t own =
        c.depth - 4;  // the Account case's 256 levels, here with four more around
    SCOPED_TRACE(own);
    std::string text = books_text;
    // The second match is used, so the junk member lands inside a later entry than the first one.
    const auto at = text.find(R"("entry_type")", text.find(R"("entry_type")") + 1);
    text.insert(at, R"("junk":)" + nested(own) + ",");
    const auto result = from_json<Books>(text);
    EXPECT_EQ(!result.has_value(), c.refused);
    if (c.refused) {
      // Only the start is compared, because the column depends on how long the generated books
      // text is. The line is 1 since the text has no line breaks.
      EXPECT_TRUE(result.error().starts_with("nested deeper than 256 levels at line 1 column "))
          << result.error();
    }
  }
  // A books file says where.
  EXPECT_EQ(from_json<Books>("{\n" + nested(100'000) + "}").error(),
            "nested deeper than 256 levels at line 2 column 256");
}

// The depth pass finds brackets, quotes and backslashes a block at a time; a byte-by-byte count
// says what it must find wherever they fall, across block edges and in texts of every length.
TEST(JsonTest, DepthPassAgreesWithAByteByByteCount) {
  // Gives the offset of the first opening bracket that goes past the limit, or nothing. A closing
  // bracket at depth zero is ignored, so the random texts need not balance.
  const auto reference = [](std::string_view text,
                            std::size_t limit) -> std::optional<std::size_t> {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (in_string) {
        // Skips the byte after a backslash, so an escaped quote does not end the string. Outside a
        // string a backslash has no effect.
        if (c == '\\')
          ++i;
        else if (c == '"')
          in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        if (++depth > limit) return i;
      } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
      }
    }
    return std::nullopt;
  };
  // Half the texts have no backslash, so that whole blocks take the fast way.
  const std::string_view with_escapes = "\"\\[]{}a;";
  const std::string_view without_escapes = "\"[]{}a;";
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // The low bits of such a generator repeat after short periods, so the upper 31 bits are used.
    return static_cast<std::size_t>(seed >> 33);
  };
  for (int round = 0; round < 20'000; ++round) {
    const std::string_view alphabet = round % 2 == 0 ? with_escapes : without_escapes;
    // Lengths run from 0 to 299, so the empty text and texts that end partway through a block are
    // covered. The limit below runs from 1 to 6, low enough for short texts to pass it.
    std::string text(next() % 300, ' ');
    for (char& c : text) c = alphabet[next() % alphabet.size()];
    const std::size_t limit = 1 + next() % 6;
    SCOPED_TRACE(text);
    const auto expected = reference(text, limit);
    const auto found = too_deep(text, limit);
    // Has to be an ASSERT: the line that reads *expected is reached only when both have a value.
    ASSERT_EQ(found.has_value(), expected.has_value());
    if (found) {
      EXPECT_EQ(found->offset, *expected);
    }
  }
}

TEST(JsonTest, BooksErrorsNameTheLineAndColumn) {
  Books books = Books::build_empty("Home");
  std::string text = to_json(books);
  // Spread the document over lines, then break the third.
  text.replace(text.find(R"(,"version")"), 1, ",\n");
  text.replace(text.find(R"(,"accounts")"), 1, ",\n  ");
  text.replace(text.find(R"("accounts":{})"), 13, R"("accounts":[])");
  EXPECT_EQ(from_json<Books>(text).error(),
            "invalid type: sequence, expected a map at line 3 column 14");

  std::string missing = to_json(books);
  missing.erase(missing.find(R"(,"settings")"));
  missing += "\n}";
  EXPECT_EQ(from_json<Books>(missing).error(), "missing field `settings` at line 2 column 1");
}

TEST(JsonTest, AccountsAreKeyedByTheMemberName) {
  Books books = Books::build_empty("Home");
  std::string text = to_json(books);
  const std::string key = R"("00000000-0000-0000-0000-0000000000aa":)";
  std::string later(kAccount);
  later.replace(later.find("Bank"), 4, "Later");
  // The same key twice is not an error in the accounts map, unlike a repeated field of a record:
  // the later account replaces the earlier one.
  text.replace(text.find(R"("accounts":{})"), 13,
               R"("accounts":{)" + key + std::string(kAccount) + "," + key + later + "}");
  const auto read = from_json<Books>(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_EQ(read->accounts.size(), 1u);
  EXPECT_EQ(read->accounts.at(id(0xaa)).name, "Later");
  EXPECT_EQ(read->accounts.at(id(0xaa)).id, id(1));  // the inner id is kept as read

  text.replace(text.find(key), key.size(), R"("not-an-id":)");
  // The first 52 characters end with the "a" of "at line", so the place is known to follow without
  // its numbers being fixed here.
  EXPECT_EQ(from_json<Books>(text).error().substr(0, 52),
            "invalid value: string \"not-an-id\", expected a UUID a");
}

// A large books text can be handed back as it is read: the books read are the same, the text
// behind the parser is gone, and a failure deep in the text names the same line and column.
TEST(JsonTest, BooksTextHandedBackAsItIsReadGivesTheSameBooksAndPlaces) {
  const Books books = many_transactions(8000);  // about 4 MB of text
  std::string text = to_json(books);
  // One record to a line, so places have lines to count.
  for (auto at = text.find(",{\"id\""); at != std::string::npos;
       at = text.find(",{\"id\"", at + 2)) {
    text.insert(at + 1, "\n");
  }
  std::string broken = text;
  // The searched text is 10 characters long, so the x lands just inside the quotes of the last
  // amount and makes it an invalid decimal.
  broken.insert(broken.rfind("\"amount\":\"") + 10, "x");

  for (const std::string& source : {text, broken}) {
    SCOPED_TRACE(&source == &text ? "whole" : "broken near its end");
    const simdjson::padded_string kept_text = detail::wrap(source);
    // A separate copy, since its bytes are lost during the parse; kept_text stays whole and gives
    // the result to compare with. The views passed below do not own the bytes, so both strings
    // must outlive the calls.
    simdjson::padded_string released_text = detail::wrap(source);
    const auto kept = detail::parse_books(simdjson::padded_string_view(kept_text));
    // The second argument, 65536 here, is given for this text alone and goes with handing it back.
    // It is small beside the roughly 4 MB of text.
    const auto released =
        detail::parse_books(simdjson::padded_string_view(released_text), std::size_t{64} << 10);
    // Stops the test if only one parse succeeded, since the branches below look at kept alone
    // before they use both results.
    ASSERT_EQ(released.has_value(), kept.has_value());
    if (kept) {
      EXPECT_EQ(*kept, books);
      EXPECT_EQ(*released, *kept);
    } else {
      EXPECT_EQ(released.error(), kept.error());
      // Deep in the text, well past what was handed back.
      const auto line = kept.error().find(" at line ");
      // Without a match, line + 9 would not point at a number. The 9 is the length of " at line ",
      // and stoul stops at the blank after the digits.
      ASSERT_NE(line, std::string::npos) << kept.error();
      EXPECT_GT(std::stoul(kept.error().substr(line + 9)), 10000u) << kept.error();
    }
    // The text's second page and the next were handed back: they read as zeros now.
    const std::string_view second_page(released_text.data() + 8192, 8192);
    EXPECT_EQ(second_page.find_first_not_of('\0'), std::string_view::npos);
  }
}

}  // namespace
}  // namespace ledger
