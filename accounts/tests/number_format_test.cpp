// The books' number format and currency: kept in the file only when chosen, so a file written
// before they existed (or by books that never chose) comes back byte for byte; chosen ones
// survive a save and a load; values the page could not use are refused on reading.
#include "ledger/number_format.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ledger/book_repo.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A small household file in the writer's own compact form: one account pair, one recorded
// transaction, double entry enforced.
std::string household_file(std::string_view settings) {
  // The literals join into one line of JSON that stops at the settings value, so `settings` has to
  // be a whole JSON object; the added brace closes the document. The text is compared byte for
  // byte after a save, so member order, spacing and decimals such as `250.00` have to stay exactly
  // as the writer gives them.
  return std::string(
             R"({"id":"00000000-0000-0000-0000-000000000009","name":"Harbour Lane","version":"0.0.3",)"
             R"("accounts":{"00000000-0000-0000-0000-000000000001":{"id":"00000000-0000-0000-0000-000000000001",)"
             R"("name":"Everyday","account_type":"Asset","balance":"0","starting_balance":"250.00"},)"
             R"("00000000-0000-0000-0000-000000000002":{"id":"00000000-0000-0000-0000-000000000002",)"
             R"("name":"Bakery","account_type":"Expense","balance":"0","starting_balance":"0"}},)"
             R"("scheduler":{"schedules":[],"end_date":"null"},"transactions":[{"id":"00000000-0000-0000-0000-000000000010",)"
             R"("entries":[{"id":"00000000-0000-0000-0000-000000000011","transaction_id":"00000000-0000-0000-0000-000000000010",)"
             R"("date":"2026-04-03","description":"Sourdough","account_id":"00000000-0000-0000-0000-000000000002",)"
             R"("entry_type":"Debit","amount":"12.50","balance":null},{"id":"00000000-0000-0000-0000-000000000012",)"
             R"("transaction_id":"00000000-0000-0000-0000-000000000010","date":"2026-04-03","description":"Sourdough",)"
             R"("account_id":"00000000-0000-0000-0000-000000000001","entry_type":"Credit","amount":"12.50","balance":null}],)"
             R"("status":"Recorded","schedule_id":null}],"settings":)") +
         std::string(settings) + "}";
}

// Each case goes from raw text through a strict load and a save over the same path. The table
// gives both the settings to write and the values expected in memory, so a wrong parse shows up
// before the bytes are compared.
TEST(NumberFormatTest, BooksFilesKeepTheirBytesWithAndWithoutTheChoices) {
  const struct {
    const char* name;
    const char* settings;
    // Empty when the member is absent from the file. That differs from `CommaPoint` written out:
    // if loading turned the usual format into no choice, the save would drop the member and the
    // bytes would change.
    std::optional<NumberFormat> format;
    std::optional<std::string> currency;
  } cases[] = {
      {"never chosen", R"({"require_double_entry":true})", std::nullopt, std::nullopt},
      {"decimal comma", R"({"require_double_entry":true,"number_format":"1.234,56"})",
       NumberFormat::PointComma, std::nullopt},
      {"blank groups and a sign",
       R"({"require_double_entry":true,"number_format":"1 234,56","currency":"€"})",
       NumberFormat::SpaceComma, "€"},
      {"apostrophe groups and a code",
       R"({"require_double_entry":true,"number_format":"1'234.56","currency":"CHF"})",
       NumberFormat::ApostrophePoint, "CHF"},
      {"currency alone", R"({"require_double_entry":true,"currency":"US$"})", std::nullopt, "US$"},
      {"the usual format written out",
       R"({"require_double_entry":true,"number_format":"1,234.56"})", NumberFormat::CommaPoint,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string original = household_file(c.settings);
    // The text is put down as it stands, not through `save_books`, so the starting file does not
    // depend on the writer being checked.
    ASSERT_TRUE(write_file(dir / "books.json", original).has_value());
    const auto books = load_books_strict(dir / "books.json");
    ASSERT_TRUE(books.has_value()) << books.error().message;
    EXPECT_TRUE(books->settings.require_double_entry);
    EXPECT_EQ(books->settings.number_format, c.format);
    EXPECT_EQ(books->settings.currency, c.currency);

    ASSERT_TRUE(save_books(dir / "books.json", *books).has_value());
    EXPECT_EQ(read_file(dir / "books.json"), original);
  }
}

// One set of books goes through three shapes: no choice, both choices, and no choice again.
// `plain` is the text of the first shape and the yardstick for the last.
TEST(NumberFormatTest, ChoicesMadeInMemoryAreWrittenAndReadBack) {
  TempDir dir;
  Books books = Books::build_empty("Harbour Lane");
  const std::string plain = to_json(books);
  EXPECT_EQ(plain.find("number_format"), std::string::npos);
  EXPECT_EQ(plain.find("currency"), std::string::npos);

  books.settings.number_format = NumberFormat::PointComma;
  books.settings.currency = "€";
  ASSERT_TRUE(save_books(dir / "books.json", books).has_value());
  // The whole settings object is searched for, so the check also fixes the member order and the
  // `false` that `build_empty` leaves for double entry.
  EXPECT_NE(read_file(dir / "books.json")
                .find(R"("settings":{"require_double_entry":false,"number_format":"1.234,56",)"
                      R"("currency":"€"})"),
            std::string::npos);
  const auto loaded = load_books_strict(dir / "books.json");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
  EXPECT_EQ(*loaded, books);

  // Going back to no choice gives the file its first shape again.
  books.settings.number_format.reset();
  // Both optionals have to be emptied before the comparison with `plain`, and an emptied one may
  // not leave a null or blank member in the text.
  books.settings.currency.reset();
  EXPECT_EQ(to_json(books), plain);
}

// Reads a settings object alone, without books around it. A null format is refused rather than
// taken as no choice, and a missing `require_double_entry` is an error even beside a usable
// format.
TEST(NumberFormatTest, SettingsTheSettingsCommandsCannotUseAreRefused) {
  const struct {
    const char* json;
    const char* error_part;  // empty: accepted
  } cases[] = {
      {R"({"require_double_entry":false,"number_format":"1.234.56"})", "1.234.56"},
      {R"({"require_double_entry":false,"number_format":"de-DE"})",
       "expected one of `1,234.56`, `1.234,56`, `1 234,56`, `1'234.56`"},
      {R"({"require_double_entry":false,"number_format":null})", "NumberFormat"},
      {R"({"require_double_entry":false,"currency":""})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"12"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"A B"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"€,"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"-$"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"€€€€€€"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"\u00a0€"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"€€€€€"})", ""},
      {R"({"require_double_entry":false,"currency":"zł"})", ""},
      {R"({"require_double_entry":false,"currency":"\u20b9"})", ""},
      {R"({"number_format":"1 234,56"})", "require_double_entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto settings = from_json<Settings>(c.json);
    if (std::string_view(c.error_part).empty()) {
      EXPECT_TRUE(settings.has_value()) << settings.error();
      // An accepted case has no error text to search, and the refusal checks below would fail it.
      continue;
    }
    ASSERT_FALSE(settings.has_value());
    EXPECT_NE(settings.error().find(c.error_part), std::string::npos) << settings.error();
  }
}

// Asks the currency rule directly, so it can be given bytes that are not valid text. `\xC3` starts
// a two-byte UTF-8 character, so it is incomplete both alone and before `(`. `EUROS` has five
// characters and passes; `EUROSS` has six and does not.
TEST(NumberFormatTest, CurrencyProblemsNameTheRule) {
  const struct {
    std::string_view currency;
    const char* problem_part;  // empty: usable
  } cases[] = {
      {"€", ""},
      {"CHF", ""},
      {"R$", ""},
      {"kr", ""},
      {"", "empty"},
      {"1€", "digits"},
      {"€\xE2\x80\xAF", "digits"},  // a narrow no-break space groups digits
      {"'", "marks"},
      {"\xC3", "UTF-8"},
      {"\xC3(", "UTF-8"},
      {"EUROS", ""},
      {"EUROSS", "longer than 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.currency));
    const auto problem = currency_problem(c.currency);
    if (std::string_view(c.problem_part).empty()) {
      EXPECT_FALSE(problem.has_value()) << *problem;
      continue;
    }
    // Fatal, because the next line reads the text inside `problem`.
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.problem_part), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace ledger
