/*
 * Tests what is computed from the books around a given day: today's and projected balances with
 * their extremes, series by day, week or month, one point per date, the thinning of such points,
 * and the JSON of the answers. Tests that need books start from household() and post to it through
 * add_all(). Today is a fixed date handed to the functions. Results are largely compared as text,
 * so the number of decimals counts as well as the value. Several tests also ask for the same
 * balance in two ways, so that the account list, the points and the register have to agree.
 */
#include "ledger/forecast.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// The tables place their entries around this date, so moving it changes which of them count as
// past, and with that the expected values.
constexpr std::string_view kToday = "2027-06-15";

// Bank (1, asset, starts at 100), Income (2, revenue), Groceries (3, expense), Loan (4,
// liability).
Books household() {
  // Bank's 100 is the only starting balance given, so expected Bank figures are 100 plus its
  // debits minus its credits, while the other accounts build up from zero.
  Books books = Books::build_empty("Home");
  add_account(books, account(1, "Bank", AccountType::Asset, "100"));
  add_account(books, account(2, "Income", AccountType::Revenue));
  add_account(books, account(3, "Groceries", AccountType::Expense));
  add_account(books, account(4, "Loan", AccountType::Liability));
  return books;
}

// One posting line: account, side, amount, date.
struct Line {
  // The small number that id(), account() and entry() take, so 1 here is the Bank of household().
  std::uint8_t account;
  Side side;
  std::string_view value;
  std::string_view date;
};

// Returns void because ASSERT_TRUE needs that. A refused transaction ends only this helper, with
// the test marked as failed; the calling test runs on.
void add_all(Books& books, const std::vector<std::vector<Line>>& transactions,
             TransactionStatus status = TransactionStatus::Recorded) {
  // Numbering starts at 100 on each call and is held in one byte, so a single call has room for
  // 156 transactions before it wraps to 0.
  std::uint8_t n = 100;
  for (const auto& lines : transactions) {
    std::vector<Entry> entries;
    for (const Line& l : lines) entries.push_back(entry(l.account, l.side, l.value, l.date));
    ASSERT_TRUE(add_transaction(books, transaction(n++, std::move(entries), status)).has_value());
  }
}

std::string text(const DatedBalance& point) {
  // Gives "2027-07-01 -50", the form in which the tables write their low and high points.
  return point.date.to_string() + " " + point.balance.to_string();
}

// The result refers into the vector passed in, so that vector has to outlive it; a temporary would
// leave it dangling.
const AccountBalances& of(const std::vector<AccountBalances>& all, std::uint8_t n) {
  const auto found = std::find_if(all.begin(), all.end(),
                                  [&](const AccountBalances& a) { return a.account_id == id(n); });
  EXPECT_NE(found, all.end());
  return *found;
}

// The account is the one whose balances are checked. Today and projected are bare amounts, while
// lowest and highest carry a date in front, as text() writes them.
struct BalancesCase {
  std::string name;
  std::vector<std::vector<Line>> transactions;
  std::uint8_t account;
  std::string today, projected, lowest, highest;
};

TEST(AccountBalances, TodayProjectedAndThePointsAhead) {
  using enum Side;
  // Lowest and highest start from today's balance, dated today, and then follow each later entry.
  // With future entries only, Bank goes 100, 150, -50, so the high is 150 and the low -50. Within
  // one day, 100 - 150 + 500 passes through -50, which is the low although the day ends at 450. In
  // the tie, the balance reaches 0 on July 1 and again on July 3, and the first date wins. Past
  // extremes don't count: the loan's high of 1000 is dated today, not January 5.
  const std::vector<BalancesCase> cases = {
      {"no entries: the starting balance throughout",
       {},
       1,
       "100",
       "100",
       "2027-06-15 100",
       "2027-06-15 100"},
      {"entries only in the future",
       {{{1, Debit, "50", "2027-07-01"}, {2, Credit, "50", "2027-07-01"}},
        {{3, Debit, "200", "2027-08-01"}, {1, Credit, "200", "2027-08-01"}}},
       1,
       "100",
       "-50",
       "2027-08-01 -50",
       "2027-07-01 150"},
      {"an entry dated today counts for today",
       {{{3, Debit, "30", "2027-06-15"}, {1, Credit, "30", "2027-06-15"}},
        {{1, Debit, "10", "2027-06-16"}, {2, Credit, "10", "2027-06-16"}}},
       1,
       "70",
       "80",
       "2027-06-15 70",
       "2027-06-16 80"},
      {"several entries a day: the low point inside the day counts",
       {{{3, Debit, "150", "2027-07-01"}, {1, Credit, "150", "2027-07-01"}},
        {{1, Debit, "500", "2027-07-01"}, {2, Credit, "500", "2027-07-01"}}},
       1,
       "100",
       "450",
       "2027-07-01 -50",
       "2027-07-01 450"},
      {"a tie keeps the earliest date",
       {{{3, Debit, "100", "2027-07-01"}, {1, Credit, "100", "2027-07-01"}},
        {{1, Debit, "100", "2027-07-02"}, {2, Credit, "100", "2027-07-02"}},
        {{3, Debit, "100", "2027-07-03"}, {1, Credit, "100", "2027-07-03"}}},
       1,
       "100",
       "0",
       "2027-07-01 0",
       "2027-06-15 100"},
      {"placed by the account's own entry, not the transaction's first",
       {{{2, Credit, "40", "2027-06-20"}, {1, Debit, "40", "2027-06-10"}}},
       1,
       "140",
       "140",
       "2027-06-15 140",
       "2027-06-15 140"},
      {"a liability grows on the credit side",
       {{{1, Debit, "1000", "2027-01-05"}, {4, Credit, "1000", "2027-01-05"}},
        {{4, Debit, "250", "2027-09-01"}, {1, Credit, "250", "2027-09-01"}}},
       4,
       "1000",
       "750",
       "2027-09-01 750",
       "2027-06-15 1000"},
      {"an expense grows on the debit side, past entries included",
       {{{3, Debit, "20", "2026-12-01"}, {1, Credit, "20", "2026-12-01"}},
        {{3, Debit, "5", "2027-12-01"}, {1, Credit, "5", "2027-12-01"}}},
       3,
       "20",
       "25",
       "2027-06-15 20",
       "2027-12-01 25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh books for each case, since entries left from the one before would shift the balances.
    Books books = household();
    add_all(books, c.transactions);
    const auto all = account_balances(books, day(kToday));
    ASSERT_TRUE(all.has_value()) << all.error().error;
    const AccountBalances& mine = of(*all, c.account);
    EXPECT_EQ(mine.today.to_string(), c.today);
    EXPECT_EQ(mine.projected.to_string(), c.projected);
    EXPECT_EQ(text(mine.lowest), c.lowest);
    EXPECT_EQ(text(mine.highest), c.highest);
  }
}

TEST(AccountBalances, ProjectedAndRecordedCountAlikeAndAgreeWithTheRegister) {
  Books books = household();
  // The status makes no difference, only the date does. The projected 7.25 of June 1 is already in
  // today's balance: 100 + 7.25 + 1.00 = 108.25. The 3.10 of June 30 comes off only in the
  // projected one, giving 105.15.
  add_all(books,
          {{{1, Side::Debit, "7.25", "2027-06-01"}, {2, Side::Credit, "7.25", "2027-06-01"}},
           {{3, Side::Debit, "3.10", "2027-06-30"}, {1, Side::Credit, "3.10", "2027-06-30"}}},
          TransactionStatus::Projected);
  add_all(books,
          {{{1, Side::Debit, "1.00", "2027-06-02"}, {2, Side::Credit, "1.00", "2027-06-02"}}});
  const auto all = account_balances(books, day(kToday));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(of(*all, 1).today.to_string(), "108.25");
  EXPECT_EQ(of(*all, 1).projected.to_string(), "105.15");

  // The last register line's balance is the projected balance.
  const auto register_ = account_transactions(books, id(1));
  ASSERT_TRUE(register_.has_value());
  // The register's last item is a whole transaction, so the account's own entry has to be looked
  // up among its entries to get the running balance.
  const auto& last = register_->back().entries;
  const auto line =
      std::find_if(last.begin(), last.end(), [](const Entry& e) { return e.account_id == id(1); });
  EXPECT_EQ(line->balance, of(*all, 1).projected);

  // In the account list's order: asset, liability, ..., revenue, expense by type, then name.
  std::vector<Uuid> order;
  // Callers can rely on this order: later tests take the first element to be Bank without
  // searching for it.
  for (const auto& a : *all) order.push_back(a.account_id);
  std::vector<Uuid> listed;
  for (const auto& a : accounts(books)) listed.push_back(a.id);
  EXPECT_EQ(order, listed);
}

TEST(AccountBalances, OverflowIsReportedAsTheRegisterReportsIt) {
  Books books = household();
  // The starting balance is itself accepted, and so is the transaction below. The overflow comes
  // up only when the two are added, and it then fails the answer for the whole set of books, not
  // just for this account.
  add_account(books, account(5, "Vault", AccountType::Asset, "79228162514264337593543950335"));
  add_all(books, {{{5, Side::Debit, "1", "2027-07-01"}, {2, Side::Credit, "1", "2027-07-01"}}});
  const auto all = account_balances(books, day(kToday));
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().error, "The balance of account Vault is too large to hold");
  // Both functions must return the same error, so a change to the wording or contents of one has
  // to be made in the other.
  EXPECT_EQ(account_transactions(books, id(5)).error(), all.error());
}

// Both start and end belong to the range, so a range that starts and ends on the same day has one
// step.
struct StepCase {
  std::string_view start, end;
  SeriesStep step;
  std::vector<std::string> ends;  // or one error text
};

TEST(SeriesStepEnds, StepsOfARange) {
  using enum SeriesStep;
  // The last step is cut off at the range's end: weeks from January 1 to 10 end on the 7th and the
  // 10th. Month steps are counted from the range's start, not from the previous step. From January
  // 31 the steps begin on January 31, February 28 and March 31, so they end on February 27, March
  // 30 and the cut-off April 15; counting on from February 28 would give March 27. The limit of
  // 10,000 includes both end days, so one day more is refused, as are the 24,000 months of the
  // last case.
  const std::vector<StepCase> cases = {
      {"2027-01-01", "2027-01-03", Day, {"2027-01-01", "2027-01-02", "2027-01-03"}},
      {"2027-01-01", "2027-01-01", Day, {"2027-01-01"}},
      {"2027-01-01", "2027-01-10", Week, {"2027-01-07", "2027-01-10"}},
      {"2027-01-01", "2027-01-14", Week, {"2027-01-07", "2027-01-14"}},
      {"2027-01-01", "2027-03-31", Month, {"2027-01-31", "2027-02-28", "2027-03-31"}},
      {"2028-01-01", "2028-03-10", Month, {"2028-01-31", "2028-02-29", "2028-03-10"}},
      {"2027-01-15", "2027-02-14", Month, {"2027-02-14"}},
      {"2027-01-31", "2027-04-15", Month, {"2027-02-27", "2027-03-30", "2027-04-15"}},
      {"2027-01-02", "2027-01-01", Day, {"The range ends before it starts"}},
      {"2000-01-01",
       "2027-05-18",
       Day,
       {"2027-05-18"}},  // 10,000 days exactly: the last is checked
      {"2000-01-01", "2027-05-19", Day, {"A series may have at most 10,000 steps"}},
      {"1000-01-01", "2999-12-31", Month, {"A series may have at most 10,000 steps"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ".." + std::string(c.end));
    const auto ends = series_step_ends({day(c.start), day(c.end), c.step});
    // A refusal is turned into a list of one text, so it can be compared with the same field that
    // holds the dates. A case that expects dates fails here with the error shown.
    if (!ends) {
      EXPECT_EQ(std::vector<std::string>{ends.error().error}, c.ends);
      continue;
    }
    std::vector<std::string> got;
    for (const Date& d : *ends) got.push_back(d.to_string());
    // When a case lists a single end, only the last date returned is compared, which spares the
    // table from spelling out 10,000 days.
    if (c.ends.size() == 1 && got.size() > 1) got = {got.back()};
    EXPECT_EQ(got, c.ends);
  }
}

std::vector<std::string> texts(const std::vector<Decimal>& values) {
  std::vector<std::string> out;
  // The text keeps trailing zeros, so "1060.00" and "1060" differ here although they are the same
  // amount.
  for (const Decimal& v : values) out.push_back(v.to_string());
  return out;
}

TEST(BalanceSeries, BalancesAtEachStepEndAndFlowsWithinIt) {
  using enum Side;
  Books books = household();
  // Bank ends January at 100 + 1000 - 30 = 1070 and February at 1070 - 12.50 + 2.50 = 1060.00.
  // March has no entries and repeats that balance, and the 99 of April 1 appears nowhere.
  add_all(books, {
                     // Before the range: in the balances, not in the flows.
                     {{1, Debit, "1000", "2026-12-31"}, {2, Credit, "1000", "2026-12-31"}},
                     // On the first step's last day.
                     {{3, Debit, "30", "2027-01-31"}, {1, Credit, "30", "2027-01-31"}},
                     // On the second step's first day: a purchase and a refund.
                     {{3, Debit, "12.50", "2027-02-01"}, {1, Credit, "12.50", "2027-02-01"}},
                     {{1, Debit, "2.50", "2027-02-01"}, {3, Credit, "2.50", "2027-02-01"}},
                     // After the range.
                     {{3, Debit, "99", "2027-04-01"}, {1, Credit, "99", "2027-04-01"}},
                 });
  const auto series =
      balance_series(books, {day("2027-01-01"), day("2027-03-31"), SeriesStep::Month});
  ASSERT_TRUE(series.has_value()) << series.error().error;
  ASSERT_EQ(series->ends.size(), 3u);

  ASSERT_EQ(series->balances.size(), 4u);
  const auto balances_of = [&](std::uint8_t n) {
    for (const auto& a : series->balances) {
      if (a.account_id == id(n)) return texts(a.balances);
    }
    // An account missing from the series gives an empty list, so the comparison fails with a
    // readable message.
    return std::vector<std::string>{};
  };
  EXPECT_EQ(balances_of(1), (std::vector<std::string>{"1070", "1060.00", "1060.00"}));
  EXPECT_EQ(balances_of(3), (std::vector<std::string>{"30", "40.00", "40.00"}));
  EXPECT_EQ(balances_of(4), (std::vector<std::string>{"0", "0", "0"}));

  // Flows only for revenue and expense accounts, in the account list's order.
  ASSERT_EQ(series->flows.size(), 2u);
  EXPECT_EQ(series->flows[0].account_id, id(2));
  // Income's 1000 was posted the day before the range starts, so it shows in no step's flow.
  EXPECT_EQ(texts(series->flows[0].in), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(series->flows[1].account_id, id(3));
  // The purchase and the refund of February 1 stay apart, 12.50 in and 2.50 out, instead of
  // netting to 10.00. For an expense account, debits flow in and credits flow out.
  EXPECT_EQ(texts(series->flows[1].in), (std::vector<std::string>{"30", "12.50", "0"}));
  EXPECT_EQ(texts(series->flows[1].out), (std::vector<std::string>{"0", "2.50", "0"}));
}

TEST(BalanceSeries, NoEntriesGivesStartingBalancesAndARefusedRangeItsReason) {
  const Books books = household();
  const auto series =
      balance_series(books, {day("2027-01-01"), day("2027-01-03"), SeriesStep::Day});
  ASSERT_TRUE(series.has_value());
  // Bank comes first in the account list. Its balance is given for every step even though nothing
  // was posted.
  EXPECT_EQ(texts(series->balances[0].balances), (std::vector<std::string>{"100", "100", "100"}));

  const auto refused =
      balance_series(books, {day("2027-01-03"), day("2027-01-01"), SeriesStep::Day});
  ASSERT_FALSE(refused.has_value());
  // The same text as series_step_ends gives for a reversed range.
  EXPECT_EQ(refused.error().error, "The range ends before it starts");
}

// A point as "date balance" with " projected" when it is.
std::vector<std::string> texts(const std::vector<BalancePoint>& points) {
  std::vector<std::string> out;
  for (const BalancePoint& p : points) {
    // The mark is part of the text, so a wrong projected flag fails the comparison just as a wrong
    // balance does.
    out.push_back(p.date.to_string() + " " + p.balance.to_string() +
                  (p.projected ? " projected" : ""));
  }
  return out;
}

// Recorded and projected transactions are kept apart because add_all() gives one status to
// everything in a call. The points are in the form of texts(), the lowest in that of text().
struct PointsCase {
  std::string name;
  std::vector<std::vector<Line>> recorded;
  std::vector<std::vector<Line>> projected;
  std::uint8_t account;
  std::vector<std::string> points;
  std::string lowest;
};

TEST(BalancePoints, OnePointPerDateWithTheLowPointAhead) {
  using enum Side;
  // Points cover past and future, while the low point starts from today. With only a January
  // entry, the single point is dated January 1, but the low of 70 is dated today. A point holds
  // the balance at the end of its date, so 100 - 150 + 500 gives one point of 450 and a low of
  // -50. In the mixed case, August 1 takes a recorded 5 and a projected 1 off 50, giving one point
  // of 44 that is marked projected.
  const std::vector<PointsCase> cases = {
      {"no entries: no points, the starting balance is the low point",
       {},
       {},
       1,
       {},
       "2027-06-15 100"},
      {"several entries a day make one point; the low inside the day still counts",
       {},
       {{{3, Debit, "150", "2027-07-01"}, {1, Credit, "150", "2027-07-01"}},
        {{1, Debit, "500", "2027-07-01"}, {2, Credit, "500", "2027-07-01"}}},
       1,
       {"2027-07-01 450 projected"},
       "2027-07-01 -50"},
      {"recorded and projected mixed, with a recorded day after a projected one",
       {{{1, Debit, "10", "2027-06-01"}, {2, Credit, "10", "2027-06-01"}},
        {{3, Debit, "5", "2027-08-01"}, {1, Credit, "5", "2027-08-01"}}},
       {{{3, Debit, "60", "2027-07-01"}, {1, Credit, "60", "2027-07-01"}},
        {{3, Debit, "1", "2027-08-01"}, {1, Credit, "1", "2027-08-01"}}},
       1,
       {"2027-06-01 110", "2027-07-01 50 projected", "2027-08-01 44 projected"},
       "2027-08-01 44"},
      {"entries only in the past: today's balance is the low point",
       {{{3, Debit, "30", "2027-01-01"}, {1, Credit, "30", "2027-01-01"}}},
       {},
       1,
       {"2027-01-01 70"},
       "2027-06-15 70"},
      {"placed by the account's own entry, not the transaction's first",
       {{{2, Credit, "40", "2027-06-20"}, {1, Debit, "40", "2027-06-10"}}},
       {},
       1,
       {"2027-06-10 140"},
       "2027-06-15 140"},
      {"a liability grows on the credit side",
       {{{1, Debit, "1000", "2027-01-05"}, {4, Credit, "1000", "2027-01-05"}}},
       {{{4, Debit, "250", "2027-09-01"}, {1, Credit, "250", "2027-09-01"}}},
       4,
       {"2027-01-05 1000", "2027-09-01 750 projected"},
       "2027-09-01 750"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books books = household();
    add_all(books, c.recorded);
    add_all(books, c.projected, TransactionStatus::Projected);
    const auto answer = balance_points(books, id(c.account), day(kToday));
    ASSERT_TRUE(answer.has_value()) << answer.error().error;
    EXPECT_EQ(texts(answer->points), c.points);
    EXPECT_EQ(text(answer->lowest), c.lowest);
    // The low point agrees with the account list's, and the last point with the register's end.
    const auto all = account_balances(books, day(kToday));
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(answer->lowest, of(*all, c.account).lowest);
    // An account without entries has no last point to compare.
    if (!answer->points.empty()) {
      EXPECT_EQ(answer->points.back().balance, of(*all, c.account).projected);
    }
  }
}

TEST(BalancePoints, UnknownAccountAndOverflowRefusedAsTheRegisterRefusesThem) {
  Books books = household();
  // household() has no account 9. The expected error is taken from the register, so the two
  // functions must refuse alike.
  EXPECT_EQ(balance_points(books, id(9), day(kToday)).error(),
            account_transactions(books, id(9)).error());
  add_account(books, account(5, "Vault", AccountType::Asset, "79228162514264337593543950335"));
  add_all(books, {{{5, Side::Debit, "1", "2027-07-01"}, {2, Side::Credit, "1", "2027-07-01"}}});
  const auto refused = balance_points(books, id(5), day(kToday));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().error, "The balance of account Vault is too large to hold");
}

// A day-by-day series from 2027-06-01: balances as given, projected where marked with 'p'.
std::vector<BalancePoint> series(const std::vector<std::string>& balances) {
  std::vector<BalancePoint> points;
  Date date = day("2027-06-01");
  // Taken by copy, because the mark is cut off the text before it is parsed.
  for (std::string text : balances) {
    const bool projected = text.ends_with('p');
    if (projected) text.pop_back();
    points.push_back({date, *Decimal::parse(text), projected});
    date = Date::from_days(date.days_since_epoch() + 1);
  }
  return points;
}

TEST(ThinBalancePoints, KeepsEachRunsExtremesWithoutCrossingToday) {
  struct Case {
    const char* name;
    std::vector<std::string> balances;  // from 2027-06-01, so the 15th is today
    std::size_t most;
    std::vector<std::string> kept;
  };
  // Points are split into runs that end at today at the latest, and a run keeps its first, lowest,
  // highest and last point. In the second case, June 1 to 15 keeps 5, 9, 1 and 3, and June 16 to
  // 20 keeps 3, 8, 0 and 7. In the third, the projected 6 of June 2 is dropped, so the 8 of June 4
  // takes over its mark. Equal lows keep the earliest, here June 5. A point that plays two parts
  // is kept once, so the last case returns four points, not eight.
  const std::vector<Case> cases{
      {"as many points as allowed are kept as they are",
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       8,
       {"2027-06-01 1", "2027-06-02 2", "2027-06-03 3", "2027-06-04 4", "2027-06-05 5",
        "2027-06-06 6", "2027-06-07 7", "2027-06-08 8"}},
      {"one run each side of today: the first, lowest, highest and last of each",
       {"5", "9", "1", "4", "6", "5", "5", "5", "5", "5",
        "5", "5", "5", "5", "3", "3", "8", "0", "2", "7"},
       8,
       {"2027-06-01 5", "2027-06-02 9", "2027-06-03 1", "2027-06-15 3", "2027-06-16 3",
        "2027-06-17 8", "2027-06-18 0", "2027-06-20 7"}},
      {"a dropped projected point makes the next kept one projected",
       {"5", "6p", "7", "8", "1",  "1", "1", "1", "1", "1", "1",
        "1", "1",  "1", "1", "2p", "2", "2", "2", "9", "2"},
       8,
       {"2027-06-01 5", "2027-06-04 8 projected", "2027-06-05 1", "2027-06-15 1",
        "2027-06-16 2 projected", "2027-06-20 9", "2027-06-21 2"}},
      {"fewer than 8 asked for is taken as 8",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       2,
       {"2027-06-01 1", "2027-06-04 4", "2027-06-05 5", "2027-06-09 9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(thin_balance_points(series(c.balances), day(kToday), c.most)), c.kept);
  }
}

TEST(ThinBalancePoints, AMillionPointsKeepTheirLowestAndHighestWithinTheLimit) {
  std::vector<BalancePoint> points;
  points.reserve(1'000'000);
  std::int64_t cents = 0;
  std::uint32_t state = 7;
  for (std::int32_t i = 0; i < 1'000'000; ++i) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run and a failure can be
    // repeated.
    state = state * 1664525 + 1013904223;
    // Converted to a signed type before 1000 is taken off; in unsigned arithmetic a remainder
    // below 1000 would wrap to a huge value. The balance moves by -1000 to 1000 a day.
    cents += static_cast<std::int64_t>(state % 2001) - 1000;
    points.push_back({Date::from_days(i), *Decimal::parse(std::to_string(cents)), i % 5 == 0});
  }
  const Date today = Date::from_days(900'000);
  // Gives the first of equal balances. The check below looks the point up by date, so it relies on
  // thinning to keep the earliest as well.
  const auto lowest = std::ranges::min_element(points, {}, &BalancePoint::balance);
  const auto highest = std::ranges::max_element(points, {}, &BalancePoint::balance);
  const auto thinned = thin_balance_points(points, today, 4000);
  EXPECT_LE(thinned.size(), 4000u);
  // A lower bound too, so that thinning far more than the limit asks for also fails.
  EXPECT_GE(thinned.size(), 3000u);
  EXPECT_TRUE(std::ranges::is_sorted(thinned, {}, &BalancePoint::date));
  // Kept as they are, though a kept point may take on the projected mark of dropped ones.
  for (const auto extreme : {lowest, highest}) {
    const auto kept = std::ranges::find(thinned, extreme->date, &BalancePoint::date);
    ASSERT_NE(kept, thinned.end());
    EXPECT_EQ(kept->balance, extreme->balance);
  }
  // The last point of the past and the first ahead of today both stay.
  EXPECT_NE(std::ranges::find(thinned, Date::from_days(900'000), &BalancePoint::date),
            thinned.end());
  // Day 900,000 is today and counts as past, so the run ahead begins with the next day and keeps
  // that as its first point.
  EXPECT_NE(std::ranges::find(thinned, Date::from_days(900'001), &BalancePoint::date),
            thinned.end());
}

TEST(ForecastJson, AnswersInTheBooksOwnEncodings) {
  Books books = household();
  add_all(books,
          {{{3, Side::Debit, "12.50", "2027-07-01"}, {1, Side::Credit, "12.50", "2027-07-01"}}});
  const auto all = account_balances(books, day(kToday));
  ASSERT_TRUE(all.has_value());
  // Compared as a whole, so key order, the quotes around amounts and the decimals are all fixed.
  // 100 - 12.50 gives "87.50", while the untouched "100" gains no decimals.
  EXPECT_EQ(to_json((*all)[0]),
            "{\"account_id\":\"00000000-0000-0000-0000-000000000001\",\"today\":\"100\","
            "\"projected\":\"87.50\",\"lowest\":{\"date\":\"2027-07-01\",\"balance\":\"87.50\"},"
            "\"highest\":{\"date\":\"2027-06-15\",\"balance\":\"100\"}}");

  const auto series =
      balance_series(books, {day("2027-07-01"), day("2027-07-02"), SeriesStep::Day});
  ASSERT_TRUE(series.has_value());
  const std::string json = to_json(*series);
  // Only the two ends of the text are checked: Bank leads the balances, and Groceries, the last
  // account in the list, closes the flows.
  EXPECT_TRUE(json.starts_with(
      "{\"ends\":[\"2027-07-01\",\"2027-07-02\"],\"balances\":[{\"account_id\":"
      "\"00000000-0000-0000-0000-000000000001\",\"balances\":[\"87.50\",\"87.50\"]}"))
      << json;
  EXPECT_TRUE(json.ends_with(
      "{\"account_id\":\"00000000-0000-0000-0000-000000000003\",\"in\":[\"12.50\",\"0\"],"
      "\"out\":[\"0\",\"0\"]}]}"))
      << json;

  const auto points = balance_points(books, id(1), day(kToday));
  ASSERT_TRUE(points.has_value());
  // The point lies ahead of today and is still not projected: the mark follows the transaction's
  // status, which add_all() leaves at Recorded here, and not the date.
  EXPECT_EQ(to_json(*points),
            "{\"account_id\":\"00000000-0000-0000-0000-000000000001\",\"starting_balance\":"
            "\"100\",\"today\":\"2027-06-15\",\"points\":[{\"date\":\"2027-07-01\",\"balance\":"
            "\"87.50\",\"projected\":false}],\"lowest\":{\"date\":\"2027-07-01\",\"balance\":"
            "\"87.50\"}}");
}

}  // namespace
}  // namespace ledger
