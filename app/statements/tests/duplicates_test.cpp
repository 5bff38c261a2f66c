// Duplicates found as a person would: by FITID, or by side, amount, a few days and the payee.
#include "statements/duplicates.hpp"

#include <gtest/gtest.h>

#include "statements/tests/import_fixtures.hpp"

namespace quorvale::statements {
namespace {

using namespace fixtures;

TEST(Duplicates, EachRowFindsTheTransactionAPersonWouldCallTheSame) {
  ledger::Books books = household();
  books.transactions = {
      moved(10, "2026-02-05", "61.04", kBank, kGroceries, "Safeway 61.04"),  // by hand
      moved(11, "2026-02-06", "3.80", kBank, kDining, "Corner cafe"),
      moved(12, "2026-02-06", "3.80", kCard, kDining, "Corner cafe"),  // another account
      moved(13, "2026-02-20", "1500.00", kSalary, kBank, "WIDGETWORKS PAYROLL"),
      moved(14, "2026-02-10", "40.00", kBank, kFuel, "Shell"),
  };
  books.transactions[3].fitid = "F-PAY-02";
  books.transactions[4].fitid = "F-OLD-1";

  const struct {
    const char* what;
    StatementRow row;
    std::optional<std::uint8_t> transaction;  // none: not a duplicate
    DuplicateKind kind;
  } cases[] = {
      {"store number and case", row("2026-02-05", "-61.04", "SAFEWAY #1552"), 10,
       DuplicateKind::Likely},
      {"a day later, punctuation", row("2026-02-07", "-3.80", "CORNER-CAFE"), 11,
       DuplicateKind::Likely},
      {"the same FITID, whatever else", row("2026-02-23", "1500.00", "Salary", "F-PAY-02"), 13,
       DuplicateKind::Fitid},
      {"money in, not out", row("2026-02-05", "61.04", "Safeway"), std::nullopt, {}},
      {"outside the window", row("2026-02-09", "-61.04", "Safeway"), std::nullopt, {}},
      {"another payee", row("2026-02-05", "-61.04", "Tesco"), std::nullopt, {}},
      {"another amount", row("2026-02-05", "-61.05", "Safeway"), std::nullopt, {}},
      {"a different bank record",
       row("2026-02-10", "-40.00", "SHELL 0042", "F-NEW-2"),
       std::nullopt,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto matches = find_duplicates(books, std::span(&c.row, 1), id(kBank));
    ASSERT_EQ(matches.size(), 1u);
    if (!c.transaction) {
      EXPECT_FALSE(matches[0].has_value());
      continue;
    }
    ASSERT_TRUE(matches[0].has_value());
    EXPECT_EQ(matches[0]->transaction_id, id(*c.transaction));
    EXPECT_EQ(matches[0]->kind, c.kind);
  }
}

// Two equal coffees on one day, one in the books: the other is new. And the FITID match is
// taken before a loose match can use its transaction.
TEST(Duplicates, ATransactionIsMatchedByOneRowAtMost) {
  ledger::Books books = household();
  books.transactions = {
      moved(10, "2026-02-06", "3.80", kBank, kDining, "Corner cafe"),
      moved(11, "2026-02-06", "3.80", kBank, kDining, "Corner cafe"),
  };
  books.transactions[1].fitid = "C2";
  const std::vector<StatementRow> rows = {
      row("2026-02-06", "-3.80", "CORNER CAFE"),
      row("2026-02-06", "-3.80", "CORNER CAFE", "C2"),
      row("2026-02-06", "-3.80", "CORNER CAFE"),
  };
  const auto matches = find_duplicates(books, rows, id(kBank));
  ASSERT_EQ(matches.size(), 3u);
  ASSERT_TRUE(matches[0] && matches[1]);
  EXPECT_EQ(matches[0]->transaction_id, id(10));
  EXPECT_EQ(matches[1]->transaction_id, id(11));
  EXPECT_EQ(matches[1]->kind, DuplicateKind::Fitid);
  EXPECT_FALSE(matches[2].has_value());
}

// A card purchase is a credit on the card in the books and a negative row on its statement.
TEST(Duplicates, CardRowsMatchTheCardsEntriesBySide) {
  ledger::Books books = household();
  books.transactions = {moved(10, "2026-03-01", "25.00", kCard, kFuel, "Esso Main St")};
  const std::vector<StatementRow> rows = {row("2026-03-02", "-25.00", "ESSO MAIN ST 4411"),
                                          row("2026-03-02", "25.00", "ESSO MAIN ST 4411")};
  const auto matches = find_duplicates(books, rows, id(kCard));
  ASSERT_TRUE(matches[0].has_value());
  EXPECT_EQ(matches[0]->transaction_id, id(10));
  EXPECT_FALSE(matches[1].has_value());
}

}  // namespace
}  // namespace quorvale::statements
