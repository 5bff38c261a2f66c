// Reports read the forecast's series: one walk over the books, then sums per category.
#include "ledger/report.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "posted_too_large.hpp"

namespace ledger {

namespace {

// Averages are shown as money: at least cents.
constexpr std::uint8_t kAverageScale = 2;

// Fills the section from its lines, so it must run once all of them are in, each with one amount
// per step. A section without lines gets a zero total for every step.
std::expected<void, BooksError> finish_section(CategorySection& section, std::size_t steps) {
  section.totals.assign(steps, Decimal{});
  for (const CategoryLine& line : section.lines) {
    for (std::size_t s = 0; s < steps; ++s) {
      auto sum = add(section.totals[s], line.amounts[s]);
      if (!sum) return std::unexpected(posted_too_large("these categories"));
      section.totals[s] = *sum;
    }
  }
  for (const Decimal& step_total : section.totals) {
    auto sum = add(section.total, step_total);
    if (!sum) return std::unexpected(posted_too_large("these categories"));
    section.total = *sum;
  }
  auto average = divide(section.total, static_cast<std::uint32_t>(steps), kAverageScale);
  if (!average) return std::unexpected(posted_too_large("these categories"));
  section.average = *average;
  // Largest first; stable, so equal totals keep the account list's order.
  std::stable_sort(section.lines.begin(), section.lines.end(),
                   [](const CategoryLine& a, const CategoryLine& b) { return a.total > b.total; });
  return {};
}

}  // namespace

// Turns each account's flows into a line of net amounts per step, files it under expenses or
// revenues, then lets finish_section sum and order both. One sum that fails ends the whole report
// with an error.
std::expected<CategoryReport, BooksError> category_report(const Books& books,
                                                          const ReportOptions& options) {
  auto series = balance_series(books, options.range, options.included);
  if (!series) return std::unexpected(series.error());
  // Read before ends is moved into the report; afterwards the series can no longer be relied on
  // for the count.
  const std::size_t steps = series->ends.size();

  CategoryReport report;
  report.ends = std::move(series->ends);
  for (const AccountFlows& flows : series->flows) {
    const Account& account = books.accounts.at(flows.account_id);
    CategoryLine line{flows.account_id, {}, {}, {}};
    line.amounts.reserve(steps);
    bool moved = false;
    for (std::size_t s = 0; s < steps; ++s) {
      // In and out are tested apart, not their difference: 50 in and 50 out nets to zero, yet the
      // account has moved and keeps its line.
      moved = moved || !flows.in[s].is_zero() || !flows.out[s].is_zero();
      auto net = sub(flows.in[s], flows.out[s]);
      if (!net) return std::unexpected(posted_too_large("account " + account.name));
      line.amounts.push_back(*net);
      auto total = add(line.total, *net);
      if (!total) return std::unexpected(posted_too_large("account " + account.name));
      line.total = *total;
    }
    if (!moved && !options.idle) continue;
    // The divisor is the number of steps in the range, quiet ones included: 300 moved in one of
    // three steps averages 100.
    auto average = divide(line.total, static_cast<std::uint32_t>(steps), kAverageScale);
    if (!average) return std::unexpected(posted_too_large("account " + account.name));
    line.average = *average;
    // Any type other than Expense goes to revenues.
    auto& section =
        account.account_type == AccountType::Expense ? report.expenses : report.revenues;
    section.lines.push_back(std::move(line));
  }
  if (auto done = finish_section(report.expenses, steps); !done) {
    return std::unexpected(done.error());
  }
  if (auto done = finish_section(report.revenues, steps); !done) {
    return std::unexpected(done.error());
  }
  return report;
}

// Adds each asset or liability account's balance at a step into the point for that step, then
// takes liabilities from assets in a second pass, once all accounts are in.
std::expected<std::vector<NetWorthPoint>, BooksError> net_worth(const Books& books,
                                                                const ReportOptions& options) {
  auto series = balance_series(books, options.range, options.included);
  if (!series) return std::unexpected(series.error());
  std::vector<NetWorthPoint> points;
  points.reserve(series->ends.size());
  for (const Date& end : series->ends) points.push_back({end, {}, {}, {}});
  for (const AccountSeries& account_series : series->balances) {
    const AccountType type = books.accounts.at(account_series.account_id).account_type;
    if (type != AccountType::Asset && type != AccountType::Liability) continue;
    for (std::size_t s = 0; s < points.size(); ++s) {
      // A reference into points, so the assignment below updates the point itself, and only after
      // the addition has succeeded.
      Decimal& sum = type == AccountType::Asset ? points[s].assets : points[s].liabilities;
      auto next = add(sum, account_series.balances[s]);
      if (!next) return std::unexpected(posted_too_large("the balance sheet"));
      sum = *next;
    }
  }
  for (NetWorthPoint& point : points) {
    // Liability balances are subtracted as they stand: assets of 500 and liabilities of 200 give
    // 300.
    auto worth = sub(point.assets, point.liabilities);
    if (!worth) return std::unexpected(posted_too_large("the balance sheet"));
    point.net_worth = *worth;
  }
  return points;
}

}  // namespace ledger
