// Where the money went: the money posted to each expense and revenue account (the categories of
// double-entry books) step by step over a range, with totals and averages; and net worth at
// each step's end. Built on the forecast's one walk over the books, so a report and the
// Forecast screen's money in and out agree for the same steps and the same transactions.
#pragma once

#include <expected>
#include <vector>

#include "ledger/books.hpp"
#include "ledger/forecast.hpp"

namespace ledger {

struct ReportOptions {
  SeriesRange range;
  Included included = Included::RecordedOnly;  // what happened, unless plans are asked for
  bool idle = false;                           // also the categories with no movement in the range
};

// One category over the range: on the account's own side less the other side (spent less
// refunds; earned less corrections), so a refund shows as a smaller figure, never a new line.
struct CategoryLine {
  Uuid account_id;
  std::vector<Decimal> amounts;  // one per step
  Decimal total;
  Decimal average;  // total over the steps, in cents rounded half to even (more digits if kept)
};

struct CategorySection {
  std::vector<CategoryLine> lines;  // largest total first; equal totals in account-list order
  std::vector<Decimal> totals;      // one per step, over every line
  Decimal total;
  Decimal average;
};

struct CategoryReport {
  std::vector<Date> ends;  // last day of each step
  CategorySection expenses;
  CategorySection revenues;
};

// "The money posted to ... is too large to hold" when a sum does not fit; the range's own
// refusals as balance_series words them.
std::expected<CategoryReport, BooksError> category_report(const Books& books,
                                                          const ReportOptions& options);

struct NetWorthPoint {
  Date date;            // a step's last day
  Decimal assets;       // every asset account's balance then
  Decimal liabilities;  // every liability account's balance then (what is owed, positive)
  Decimal net_worth;    // assets less liabilities
};

std::expected<std::vector<NetWorthPoint>, BooksError> net_worth(const Books& books,
                                                                const ReportOptions& options);

// Both of the above from one walk over the books, for a screen that shows both.
struct FullReport {
  CategoryReport categories;
  std::vector<NetWorthPoint> net_worth;
};

std::expected<FullReport, BooksError> full_report(const Books& books, const ReportOptions& options);

}  // namespace ledger
