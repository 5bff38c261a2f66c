/*
 * Checks the paged view of an account's register, with its text search, date range and row
 * positions for today and for a wanted date. The full register from account_transactions serves as
 * the reference: a window's rows must equal the same rows there, running balances included, even
 * when a filter hides rows between them. Filters apply first; the start of the window and the date
 * positions then count among the rows left, while total still counts the whole register. The
 * fixture's window helper answers each query directly and again through prebuilt indexes, and
 * demands equal answers, so tests using it cover both paths.
 */
#include "ledger/register_window.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ledger/books.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

std::vector<Uuid> ids(const std::vector<Transaction>& rows) {
  std::vector<Uuid> out;
  for (const Transaction& t : rows) out.push_back(t.id);
  return out;
}

// Bank (1, asset, starts at 100), Income (2), Groceries (3), Loan (4, no entries). Six
// transactions on the bank stored out of date order, two on one day; the bank's own entry
// carries the description.
class RegisterWindowTest : public ::testing::Test {
 protected:
  RegisterWindowTest() : books(Books::build_empty("Home")) {
    add_account(books, account(1, "Bank", AccountType::Asset, "100"));
    add_account(books, account(2, "Salary Income", AccountType::Revenue));
    add_account(books, account(3, "Groceries", AccountType::Expense));
    add_account(books, account(4, "Loan", AccountType::Liability));
    // By date the register reads 11, 12, 13, 10, 14, 15. The uneven amounts, such as 20.125 and
    // 0.4, matter to the searches that match amounts as shown.
    pay(10, 2, Side::Debit, "1234.5", "2023-03-01", "March pay");
    pay(11, 3, Side::Credit, "20.125", "2023-01-05", "Corner shop");
    pay(12, 3, Side::Credit, "7", "2023-02-10", "Market");
    pay(13, 2, Side::Debit, "50", "2023-02-10", "Refund");
    pay(14, 3, Side::Credit, "0.4", "2023-04-20", "Bakery");
    pay(15, 2, Side::Debit, "3000", "2023-05-31", "May PAY");
  }
  // Posts the value to Bank on the given side and to the other account on the opposite one, so the
  // two entries balance. ASSERT needs a function returning void, which the fixture's constructor
  // is not, so the check sits here.
  void pay(std::uint8_t n, std::uint8_t other, Side side, std::string_view value,
           std::string_view date, std::string description) {
    const Side opposite = side == Side::Debit ? Side::Credit : Side::Debit;
    auto added =
        add_transaction(books, transaction(n, {entry(1, side, value, date, std::move(description)),
                                               entry(other, opposite, value, date)}));
    ASSERT_TRUE(added.has_value());
  }
  // The window as asked, checked against the same window read through indexes that keep a
  // balance every row, every second and every fourth row.
  RegisterWindow window(RegisterQuery query) {
    auto answer = register_window(books, query);
    EXPECT_TRUE(answer.has_value());
    // With six rows, strides 2 and 4 leave rows without a kept balance, so those must be worked
    // out from a kept one.
    for (const std::size_t stride : {1, 2, 4}) {
      SCOPED_TRACE("through an index with stride " + std::to_string(stride));
      const auto index = index_register(books, query.account_id, stride);
      if (!index) {
        ADD_FAILURE() << index.error().error;
        // Goes on to the next stride, so that one failing index does not hide the results of the
        // others.
        continue;
      }
      // Compares the complete answer: counts, positions, rows and balances.
      EXPECT_EQ(register_window(books, query, *index), answer);
    }
    // A failure was already recorded above. Returning an empty window lets the caller's own checks
    // run instead of reading a value that is not there.
    return answer.value_or(RegisterWindow{});
  }
  // Today is fixed at 2023-03-01, so results do not depend on the clock. The date, the range's two
  // ends and before_today are left unset for tests to fill in. The fields are set by position, so
  // a change in the order of RegisterQuery's fields has to be followed here.
  RegisterQuery query(std::size_t start, std::size_t count, std::string search = "") {
    return RegisterQuery{
        id(1),        start,        count,        std::move(search), day("2023-03-01"),
        std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  }

  Books books;
};

TEST_F(RegisterWindowTest, WindowsAreSlicesOfTheWholeRegisterWithItsBalances) {
  const auto whole = account_transactions(books, id(1));
  ASSERT_TRUE(whole.has_value());
  ASSERT_EQ(whole->size(), 6u);
  struct Case {
    const char* name;
    std::size_t start, count, first, end;
  };
  // The last two numbers are the expected slice of the full register, end excluded. Asking for 10
  // rows from 4 gives rows 4 and 5 only, and a start at or past the end gives no rows rather than
  // an error.
  const Case cases[] = {
      {"start", 0, 2, 0, 2},      {"middle", 2, 3, 2, 5},       {"end", 4, 10, 4, 6},
      {"beyond", 6, 5, 6, 6},     {"far beyond", 100, 5, 6, 6}, {"none asked", 3, 0, 3, 3},
      {"everything", 0, 6, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegisterWindow w = window(query(c.start, c.count));
    EXPECT_EQ(w.total, 6u);
    EXPECT_EQ(w.matches, 6u);
    // The start is reported as asked, even at 100 with six rows; it is not pulled back to the end.
    EXPECT_EQ(w.start, c.start);
    const std::vector<Transaction> expected(whole->begin() + static_cast<long>(c.first),
                                            whole->begin() + static_cast<long>(c.end));
    EXPECT_EQ(w.rows, expected);  // same entries, same running balances
  }
}

TEST_F(RegisterWindowTest, AnAccountWithoutEntriesHasNoRows) {
  // Loan exists but has no entries, so this is an empty answer and not an error. Both today and a
  // date are asked for, and neither has a row to point at.
  RegisterQuery q = query(0, 10);
  q.account_id = id(4);
  q.date = day("2023-01-01");
  const RegisterWindow w = window(q);
  EXPECT_EQ(w.total, 0u);
  EXPECT_EQ(w.matches, 0u);
  EXPECT_TRUE(w.rows.empty());
  EXPECT_FALSE(w.today.has_value());
  EXPECT_FALSE(w.date.has_value());
}

TEST_F(RegisterWindowTest, AnUnknownAccountIsAnError) {
  RegisterQuery q = query(0, 10);
  q.account_id = id(9);
  // Calls register_window directly, because the window helper treats an error as a test failure.
  const auto answer = register_window(books, q);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, "Account not found for id " + id(9).to_string());
}

// Register order: 11 (01-05), 12 and 13 (02-10), 10 (03-01), 14 (04-20), 15 (05-31).
TEST_F(RegisterWindowTest, DatesPointAtTheFirstRowOnOrAfterThem) {
  struct Case {
    const char* date;
    std::optional<std::size_t> index;
  };
  // Rows count from zero. 02-10 has two rows, 1 and 2, and points at the first; 02-11 has none and
  // points at the next row, 3. A date after the last row has no position.
  const Case cases[] = {
      {"2022-12-31", 0},
      {"2023-01-05", 0},
      {"2023-01-06", 1},
      {"2023-02-10", 1},
      {"2023-02-11", 3},
      {"2023-05-31", 5},
      {"2023-06-01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    RegisterQuery asked = query(0, 1);
    asked.date = day(c.date);
    EXPECT_EQ(window(asked).date, c.index);
    // Today follows the same rule as an asked date, so the same table serves for both.
    RegisterQuery today = query(0, 1);
    today.today = day(c.date);
    EXPECT_EQ(window(today).today, c.index);
  }
  EXPECT_FALSE(window(query(0, 1)).date.has_value());  // not asked
}

// Register order: 11 (01-05), 12 and 13 (02-10), 10 (03-01), 14 (04-20), 15 (05-31).
TEST_F(RegisterWindowTest, AWindowCanStartRowsBeforeToday) {
  struct Case {
    const char* today;
    std::size_t before;
    std::string search;
    std::size_t start;
  };
  // The start is today's row minus the rows wanted before it, stopping at 0. 03-01 is row 3, so 1
  // before gives 2, and 10 before gives 0. With a search the count is among the matches: 04-20 is
  // the third grocery row, index 2, so 1 before gives 1.
  const Case cases[] = {
      {"2023-03-01", 1, "", 2},  {"2023-03-01", 3, "", 0},
      {"2023-03-01", 10, "", 0}, {"2023-06-01", 1, "", 0},  // no row from today: the top
      {"2023-05-31", 0, "", 5},  {"2023-04-20", 1, "groceries", 1},
  };
  const auto whole = account_transactions(books, id(1));
  ASSERT_TRUE(whole.has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.today) + " " + c.search);
    RegisterQuery q = query(4, 2, c.search);  // `start` is not used
    q.today = day(c.today);
    q.before_today = c.before;
    const RegisterWindow w = window(q);
    EXPECT_EQ(w.start, c.start);
    // Only without a search are the window's rows a plain slice of the full register.
    if (c.search.empty()) {
      // A start of 5 plus 2 rows would run past the six rows, so the end is capped at 6.
      const std::size_t end = std::min(c.start + 2, whole->size());
      EXPECT_EQ(w.rows, std::vector<Transaction>(whole->begin() + static_cast<long>(c.start),
                                                 whole->begin() + static_cast<long>(end)));
    }
  }
}

TEST_F(RegisterWindowTest, SearchFindsDescriptionsOtherAccountsAndAmountsInAnyCase) {
  struct Case {
    const char* search;
    std::vector<Uuid> found;
  };
  // Matches are listed in register order, not by id, which is why 13 comes before 10. Part of a
  // name is enough, as in "salary inc". 20.125 is found as 20.13 because the rounded text is
  // searched.
  const Case cases[] = {
      {"pay", {id(10), id(15)}},                 // description, any case
      {"MARKET", {id(12)}},                      //
      {"groceries", {id(11), id(12), id(14)}},   // the other account's name
      {"salary inc", {id(13), id(10), id(15)}},  //
      {"1,234.50", {id(10)}},                    // the amount as shown
      {"1234.5", {id(10)}},                      // and without its commas
      {"20.13", {id(11)}},                       // rounded to cents as shown
      {"0.40", {id(14)}},                        //
      {"bank", {}},                              // the account's own name is not shown
      {"nothing like it", {}},                   //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    const RegisterWindow w = window(query(0, 10, c.search));
    // The search narrows matches and rows but leaves total at all six.
    EXPECT_EQ(w.total, 6u);
    EXPECT_EQ(w.matches, c.found.size());
    EXPECT_EQ(ids(w.rows), c.found);
  }
}

TEST_F(RegisterWindowTest, SearchWindowsOverTheMatchesKeepingTheWholeRegistersBalances) {
  const auto whole = account_transactions(books, id(1));
  ASSERT_TRUE(whole.has_value());
  // Groceries rows are 11, 12 and 14: the first, second and fifth of the register.
  RegisterQuery q = query(1, 5, "groceries");
  q.date = day("2023-03-01");
  const RegisterWindow w = window(q);
  EXPECT_EQ(w.matches, 3u);
  ASSERT_EQ(w.rows.size(), 2u);
  // The window starts at the second match, row 12, whose balance is 100 - 20.125 - 7 = 72.875.
  // Rows 13 and 10 are hidden but still counted, so row 14 shows 72.875 + 50 + 1234.5 - 0.4 =
  // 1356.975.
  EXPECT_EQ(w.rows[0], (*whole)[1]);
  EXPECT_EQ(w.rows[1], (*whole)[4]);
  // Counted among the matches: 14 is the first grocery row from March on.
  EXPECT_EQ(w.today, 2u);
  EXPECT_EQ(w.date, 2u);
}

// Register order: 11 (01-05), 12 and 13 (02-10), 10 (03-01), 14 (04-20), 15 (05-31).
TEST_F(RegisterWindowTest, ARangeOfDatesKeepsOnlyItsRowsWithTheWholeRegistersBalances) {
  const auto whole = account_transactions(books, id(1));
  ASSERT_TRUE(whole.has_value());
  // Looks a row up by id in the full register, since a filtered window's positions do not match
  // the register's.
  const auto row_of = [&](const Uuid& wanted) {
    for (const Transaction& t : *whole) {
      if (t.id == wanted) return t;
    }
    return Transaction{};
  };
  struct Case {
    const char* name;
    std::optional<const char*> from, to;
    std::string search;
    std::vector<Uuid> found;
    std::optional<std::size_t> today;  // today is 2023-03-01
  };
  // Both ends of the range are included, and a missing end leaves that side open. The position of
  // today counts inside the range: from 04-01 on, the first row is already past 03-01, so it is 0.
  // A range whose start lies after its end simply has no rows.
  const Case cases[] = {
      {"both ends included", "2023-02-10", "2023-03-01", "", {id(12), id(13), id(10)}, 2},
      {"a month", "2023-02-01", "2023-02-28", "", {id(12), id(13)}, std::nullopt},
      {"from only", "2023-04-01", std::nullopt, "", {id(14), id(15)}, 0},
      {"to only", std::nullopt, "2023-01-31", "", {id(11)}, std::nullopt},
      {"with a search", "2023-01-01", "2023-04-30", "groceries", {id(11), id(12), id(14)}, 2},
      {"no row inside", "2023-06-01", "2023-12-31", "", {}, std::nullopt},
      {"ends crossed", "2023-05-01", "2023-01-01", "", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterQuery q = query(0, 10, c.search);
    if (c.from) q.from = day(*c.from);
    if (c.to) q.to = day(*c.to);
    const RegisterWindow w = window(q);
    EXPECT_EQ(w.total, 6u);
    EXPECT_EQ(w.matches, c.found.size());
    EXPECT_EQ(ids(w.rows), c.found);
    EXPECT_EQ(w.today, c.today);
    for (const Transaction& row : w.rows) EXPECT_EQ(row, row_of(row.id));  // same balances
  }
  // A window starts among the rows of the range.
  RegisterQuery later = query(1, 1);
  // The range holds 12, 13, 10 and 14, so a start of 1 gives 13.
  later.from = day("2023-02-01");
  later.to = day("2023-04-30");
  EXPECT_EQ(ids(window(later).rows), std::vector<Uuid>{id(13)});
  // Setting before_today, even to 0, replaces the start of 1 with today's own row.
  later.before_today = 0;
  EXPECT_EQ(window(later).start, 2u);  // 10 is the range's first row from today
}

TEST_F(RegisterWindowTest, AnOverflowAnywhereInTheRegisterIsReportedAsTheRegisterReportsIt) {
  // Dated after all other rows, so the overflow lies far outside the one-row window asked for
  // below. The window must still fail, with the same message as the full register, and an index
  // cannot be built either.
  pay(16, 2, Side::Debit, "79228162514264337593543950335", "2024-01-01", "Huge");
  const auto whole = account_transactions(books, id(1));
  ASSERT_FALSE(whole.has_value());
  const auto answer = register_window(books, query(0, 1));
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().error, whole.error().error);
  const auto index = index_register(books, id(1));
  ASSERT_FALSE(index.has_value());
  EXPECT_EQ(index.error().error, whole.error().error);
}

TEST(RegisterAmountText, RoundsToCentsAndGroupsThousands) {
  // Halves round away from zero on both sides: 0.005 becomes 0.01 and -12.345 becomes -12.35. A
  // value that rounds to zero loses its minus sign. Rounding comes before grouping, so 999.995
  // gains its comma as 1,000.00.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0.00"},           {"5", "5.00"},
      {"1234.5", "1,234.50"},  {"-1234567.891", "-1,234,567.89"},
      {"0.005", "0.01"},       {"-0.004", "0.00"},
      {"999.995", "1,000.00"}, {"100000", "100,000.00"},
      {"-12.345", "-12.35"},   {"0.10", "0.10"},
  };
  for (const auto& [value, shown] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(register_amount_text(testing_support::amount(value)), shown);
  }
}

}  // namespace
}  // namespace ledger
