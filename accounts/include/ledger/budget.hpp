// Budgets: a monthly amount for an expense (or revenue) account, the same every month unless a
// month has its own, kept with the books. A month's budget is set beside what was spent (the
// recorded transactions) and what the schedules still plan before the month ends (the
// projected ones), so the user sees what is left before it is gone.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/date.hpp"
#include "ledger/decimal.hpp"
#include "ledger/error.hpp"
#include "ledger/uuid.hpp"

namespace ledger {

struct Books;

// A calendar month: "2027-03".
struct Month {
  int year = 1970;
  int month = 1;  // 1..12

  static std::optional<Month> parse(std::string_view text);  // exactly "YYYY-MM"
  std::string to_string() const;
  Date first_day() const;
  Date last_day() const;

  friend auto operator<=>(const Month&, const Month&) = default;
};

struct Budget {
  Uuid account_id;
  Decimal amount;                      // each month's, unless overridden
  std::map<Month, Decimal> overrides;  // months with an amount of their own

  Decimal amount_for(Month month) const;

  friend bool operator==(const Budget&, const Budget&) = default;
};

struct BudgetLine {
  Uuid account_id;
  Decimal budget;
  Decimal spent;      // recorded: on the account's own side less the other side
  Decimal scheduled;  // projected, dated within the month
  Decimal left;       // budget - spent - scheduled; negative when over
  bool over = false;  // spent and scheduled together exceed the budget
};

struct UnbudgetedLine {
  Uuid account_id;
  Decimal spent;
  Decimal scheduled;
};

struct BudgetMonth {
  Month month;
  std::vector<BudgetLine> lines;           // in account-list order
  std::vector<UnbudgetedLine> unbudgeted;  // expense accounts that moved, without a budget
  Decimal budget, spent, scheduled, left;  // over every line
};

// Adds the account's budget or replaces the one it had. Refused unless the account is in the
// books and is an expense or revenue account, and for a negative amount.
std::expected<void, BooksError> set_budget(Books& books, Budget budget);
// "No budget for account <id>." when it has none.
std::expected<void, BooksError> delete_budget(Books& books, const Uuid& account_id);

// The month's budgets beside the money, in one walk over the transactions. "The money posted
// to <account> is too large to hold" when a sum overflows.
std::expected<BudgetMonth, BooksError> budget_month(const Books& books, Month month);

}  // namespace ledger
