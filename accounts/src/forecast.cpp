// Balances and flows of every account in one walk over the books: each transaction becomes one
// posting per account it touches, placed as that account's register places it, and the
// postings of all accounts are walked together in date order.
#include "ledger/forecast.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace ledger {

namespace {

struct Posting {
  std::int32_t day;        // the date of the transaction's first entry on the account
  std::uint32_t position;  // the transaction's stored position: ties keep stored order
  std::uint32_t slot;      // the account's place in the account list
};

// A posting's slot indexes `accounts` here, while its position indexes the transactions of the
// books the walk was planned from, so a walk is used only with those same books, unchanged.
struct Walk {
  std::vector<Account> accounts;  // the account list's order
  std::vector<Posting> postings;  // register order for each account
};

// Every account's postings, or those of `only` when given.
Walk plan(const Books& books, const Account* only = nullptr,
          Included included = Included::RecordedAndProjected) {
  // With `only`, the list holds that one account at slot 0, and entries on other accounts find no
  // slot and are passed over below.
  Walk walk{only ? std::vector<Account>{*only} : accounts(books), {}};
  std::unordered_map<Uuid, std::uint32_t> slots;
  for (std::uint32_t s = 0; s < walk.accounts.size(); ++s) slots.emplace(walk.accounts[s].id, s);

  const std::vector<Transaction>& stored = books.transactions;
  std::vector<std::uint32_t> seen;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (included == Included::RecordedOnly && stored[i].status == TransactionStatus::Projected)
      continue;
    seen.clear();
    for (const Entry& entry : stored[i].entries) {
      const auto found = slots.find(entry.account_id);
      if (found == slots.end()) continue;  // an entry on no account shows in no register
      // A transaction with several entries on one account gives one posting, dated by the first of
      // them. The later entries are not lost: apply() goes through the whole transaction again and
      // runs each entry on the account.
      if (std::find(seen.begin(), seen.end(), found->second) != seen.end()) continue;
      seen.push_back(found->second);
      walk.postings.push_back(
          {entry.date.days_since_epoch(), static_cast<std::uint32_t>(i), found->second});
    }
  }
  std::stable_sort(walk.postings.begin(), walk.postings.end(),
                   [](const Posting& a, const Posting& b) {
                     // Two accounts of one transaction can tie on both day and position; the
                     // stable sort keeps them in the order their entries were found.
                     return a.day != b.day ? a.day < b.day : a.position < b.position;
                   });
  return walk;
}

// Runs the posting's entries on its account through `visit(entry, balance after it)`.
template <typename Visit>
std::expected<void, BooksError> apply(const Books& books, const Walk& walk, const Posting& posting,
                                      Decimal& balance, Visit&& visit) {
  const Account& account = walk.accounts[posting.slot];
  for (const Entry& entry : books.transactions[posting.position].entries) {
    if (entry.account_id != account.id) continue;
    auto next = next_balance(entry, balance, account);
    if (!next) return std::unexpected(next.error());
    // The caller's balance is updated before the visit, so a visitor that captured it by reference
    // reads the balance after the entry. On a failure it keeps the value from the last entry that
    // succeeded.
    balance = *next;
    if (auto visited = visit(entry); !visited) return visited;
  }
  return {};
}

BooksError error(std::string text) { return BooksError::from_str(std::move(text)); }

}  // namespace

std::expected<std::vector<AccountBalances>, BooksError> account_balances(const Books& books,
                                                                         Date today) {
  // Projected transactions are included, and only the date decides what counts as today's: one
  // dated today or earlier changes today's balance too.
  const Walk walk = plan(books);
  std::vector<AccountBalances> answer;
  answer.reserve(walk.accounts.size());
  for (const Account& account : walk.accounts) {
    const Decimal start = account.starting_balance;
    answer.push_back({account.id, start, start, {today, start}, {today, start}});
  }
  // Postings come in date order, so an account's first posting after today finds its balance
  // today final: the low and high points ahead start from it.
  std::vector<bool> ahead(walk.accounts.size(), false);
  for (const Posting& posting : walk.postings) {
    AccountBalances& mine = answer[posting.slot];
    const Date date = Date::from_days(posting.day);
    const bool future = date > today;
    if (future && !ahead[posting.slot]) {
      ahead[posting.slot] = true;
      mine.lowest = mine.highest = {today, mine.today};
    }
    // The projected balance serves as the running balance of the whole walk. It is copied to
    // `today` after each entry up to today, then runs on alone, so it ends as the balance after
    // the last posting.
    auto applied = apply(books, walk, posting, mine.projected,
                         [&](const Entry&) -> std::expected<void, BooksError> {
                           if (!future) {
                             mine.today = mine.projected;
                           } else {
                             // Tested after each entry, so a dip between two entries of one
                             // transaction counts. The strict comparisons keep the earliest date
                             // when the same low or high is reached again.
                             if (mine.projected < mine.lowest.balance)
                               mine.lowest = {date, mine.projected};
                             if (mine.projected > mine.highest.balance)
                               mine.highest = {date, mine.projected};
                           }
                           return {};
                         });
    if (!applied) return std::unexpected(applied.error());
  }
  for (std::size_t s = 0; s < answer.size(); ++s) {
    // Nothing is posted after today on these accounts, so both extremes are today's balance.
    // Without this they would still hold the starting balance.
    if (!ahead[s]) answer[s].lowest = answer[s].highest = {today, answer[s].today};
  }
  return answer;
}

std::expected<std::vector<Date>, BooksError> series_step_ends(const SeriesRange& range) {
  if (range.end < range.start) return std::unexpected(error("The range ends before it starts"));
  const auto too_many = [] {
    return std::unexpected(error("A series may have at most 10,000 steps"));
  };
  std::vector<Date> ends;
  // Both ends count, so a range that starts and ends on one day has 1 day. The subtraction is done
  // in 64 bits because the difference of two 32-bit day numbers may not fit in 32.
  const std::int64_t days =
      std::int64_t{range.end.days_since_epoch()} - range.start.days_since_epoch() + 1;
  if (range.step != SeriesStep::Month) {
    const std::int64_t length = range.step == SeriesStep::Day ? 1 : 7;
    // Rounded up, so a last partial week gets its own step: 10 days by week give (10 + 6) / 7 = 2
    // steps. Their ends lie 6 and 9 days after the start, the second cut to the range by the min
    // below.
    const std::int64_t count = (days + length - 1) / length;
    if (count > static_cast<std::int64_t>(kSeriesStepLimit)) return too_many();
    for (std::int64_t k = 1; k <= count; ++k) {
      const std::int64_t offset = std::min(k * length, days) - 1;
      ends.push_back(
          Date::from_days(static_cast<std::int32_t>(range.start.days_since_epoch() + offset)));
    }
    return ends;
  }
  for (std::int64_t k = 1;; ++k) {
    // Tested before another end is added, so a range that needs exactly the limit is still
    // answered.
    if (ends.size() == kSeriesStepLimit) return too_many();
    // Counted from the start each time, so a step clamped to a short month does not shorten
    // the ones after it.
    auto next_start = range.start.add_months(k);
    // The last step stops at the range's end, even partway through a month. A month start that
    // cannot be computed is handled the same way.
    if (!next_start || *next_start > range.end) {
      ends.push_back(range.end);
      return ends;
    }
    // A step ends the day before the next one starts: from 15 January the first step ends on 14
    // February.
    ends.push_back(Date::from_days(next_start->days_since_epoch() - 1));
    if (ends.back() == range.end) return ends;
  }
}

std::expected<BalanceSeries, BooksError> balance_series(const Books& books,
                                                        const SeriesRange& range,
                                                        Included included) {
  auto ends = series_step_ends(range);
  if (!ends) return std::unexpected(ends.error());
  // The walk is not limited to the range: earlier postings are needed to bring each balance up to
  // its first step.
  const Walk walk = plan(books, nullptr, included);
  const std::size_t steps = ends->size();

  BalanceSeries answer;
  answer.ends = std::move(*ends);
  std::vector<Decimal> running;
  // The account's place in `flows`, or -1 for accounts that are neither revenue nor expense and so
  // have no flows.
  std::vector<std::int64_t> flow_of(walk.accounts.size(), -1);
  for (std::size_t s = 0; s < walk.accounts.size(); ++s) {
    const Account& account = walk.accounts[s];
    running.push_back(account.starting_balance);
    answer.balances.push_back({account.id, {}});
    answer.balances.back().balances.reserve(steps);
    if (account.account_type == AccountType::Revenue ||
        account.account_type == AccountType::Expense) {
      flow_of[s] = static_cast<std::int64_t>(answer.flows.size());
      answer.flows.push_back(
          {account.id, std::vector<Decimal>(steps), std::vector<Decimal>(steps)});
    }
  }
  std::size_t step = 0;
  const auto close_steps_before = [&](std::int32_t day) {
    // Each step that ended before this day takes the balances as they stand, so this must run
    // before the day's posting is applied. If a posting on day 5 is followed by one on day 9,
    // daily steps 5 to 8 all record the balance left by day 5.
    while (step < steps && day > answer.ends[step].days_since_epoch()) {
      for (std::size_t s = 0; s < running.size(); ++s)
        answer.balances[s].balances.push_back(running[s]);
      ++step;
    }
  };
  const std::int32_t first_day = range.start.days_since_epoch();
  for (const Posting& posting : walk.postings) {
    close_steps_before(posting.day);
    // Postings before the range or after its last step still move the running balance but add to
    // no flow. The test on `step` also keeps side[step] within its vector.
    const bool counted = step < steps && posting.day >= first_day && flow_of[posting.slot] >= 0;
    const Account& account = walk.accounts[posting.slot];
    auto applied =
        apply(books, walk, posting, running[posting.slot],
              [&](const Entry& entry) -> std::expected<void, BooksError> {
                if (!counted) return {};
                AccountFlows& flows = answer.flows[flow_of[posting.slot]];
                // An entry on the account's normal side is money in, any other is money out. The
                // two are summed apart and not netted, so a refund in the same step leaves the
                // other total as it was.
                auto& side = entry.entry_type == normal_balance(account) ? flows.in : flows.out;
                auto total = add(side[step], entry.amount);
                if (!total) {
                  return std::unexpected(error("The money posted to account " + account.name +
                                               " in one step is too large to hold"));
                }
                side[step] = *total;
                return {};
              });
    if (!applied) return std::unexpected(applied.error());
  }
  // Closes the steps that no later posting closed, so that every account has one balance for each
  // step.
  close_steps_before(std::numeric_limits<std::int32_t>::max());
  return answer;
}

std::expected<BalancePoints, BooksError> balance_points(const Books& books, const Uuid& account_id,
                                                        Date today) {
  const auto found = books.accounts.find(account_id);
  if (found == books.accounts.end()) {
    return std::unexpected(error("Account not found for id " + account_id.to_string()));
  }
  const Walk walk = plan(books, &found->second);
  const Decimal start = found->second.starting_balance;
  BalancePoints answer{account_id, start, today, {}, {today, start}};
  answer.points.reserve(walk.postings.size());
  Decimal balance = start;
  bool ahead = false;
  for (const Posting& posting : walk.postings) {
    const Date date = Date::from_days(posting.day);
    const bool future = date > today;
    // The first posting after today: the balance so far is today's, where the low point starts.
    if (future && !ahead) {
      ahead = true;
      answer.lowest = {today, balance};
    }
    auto applied =
        apply(books, walk, posting, balance, [&](const Entry&) -> std::expected<void, BooksError> {
          // Looks at each entry, while a point keeps only the day's final balance. From 100, a day
          // of -80 then +50 gives a point of 70 but can set the low to 20.
          if (future && balance < answer.lowest.balance) answer.lowest = {date, balance};
          return {};
        });
    if (!applied) return std::unexpected(applied.error());
    const bool projected =
        books.transactions[posting.position].status == TransactionStatus::Projected;
    // Postings come in date order, so those of one day are neighbours and comparing with the last
    // point is enough. The day's point takes the latest balance and stays projected once any of
    // its postings is.
    if (!answer.points.empty() && answer.points.back().date == date) {
      answer.points.back().balance = balance;
      answer.points.back().projected = answer.points.back().projected || projected;
    } else {
      answer.points.push_back({date, balance, projected});
    }
  }
  // With nothing after today, the last balance reached is today's.
  if (!ahead) answer.lowest = {today, balance};
  return answer;
}

namespace {

// Keeps, of each of `runs` runs of points[from, to), its first, lowest, highest and last point.
void keep_extremes(const std::vector<BalancePoint>& points, std::size_t from, std::size_t to,
                   std::size_t runs, std::vector<std::size_t>& kept) {
  const std::size_t size = to - from;
  for (std::size_t run = 0; run < runs; ++run) {
    // Each run ends where the next begins, so no point is missed or shared: 10 points in 3 runs
    // split as 0-3, 3-6 and 6-10, ends exclusive. A run is empty when there are more runs than
    // points.
    const std::size_t first = from + size * run / runs;
    const std::size_t end = from + size * (run + 1) / runs;
    if (first == end) continue;
    std::size_t low = first;
    std::size_t high = first;
    for (std::size_t i = first + 1; i < end; ++i) {
      if (points[i].balance < points[low].balance) low = i;
      if (points[high].balance < points[i].balance) high = i;
    }
    std::array<std::size_t, 4> picks{first, low, high, end - 1};
    // The low may come after the high, and one point may fill several roles. Sorting restores date
    // order and puts repeats side by side, where the check below drops them.
    std::ranges::sort(picks);
    for (const std::size_t pick : picks) {
      if (kept.empty() || kept.back() != pick) kept.push_back(pick);
    }
  }
}

}  // namespace

std::vector<BalancePoint> thin_balance_points(std::vector<BalancePoint> points, Date today,
                                              std::size_t most) {
  // At least 8 gives two runs of four points, enough for one on each side of today.
  most = std::max<std::size_t>(most, 8);
  const std::size_t count = points.size();
  if (count <= most) return points;
  // Runs share the four-point budget in proportion to the points each side of today.
  const std::size_t ahead_from = static_cast<std::size_t>(
      std::ranges::upper_bound(points, today, {}, &BalancePoint::date) - points.begin());
  const std::size_t runs = most / 4;
  // With 100 points, 80 of them up to today, and `most` 40, there are 10 runs: 10 * 80 / 100 = 8
  // for the past and 2 for what lies ahead. A short past still gets one run, so it does not
  // vanish.
  std::size_t past_runs = ahead_from == 0 ? 0 : std::max<std::size_t>(1, runs * ahead_from / count);
  if (ahead_from < count && past_runs == runs) --past_runs;
  std::vector<std::size_t> kept;
  kept.reserve(most);
  // No run crosses today, so the last point up to today and the first one after it are both kept.
  keep_extremes(points, 0, ahead_from, past_runs, kept);
  keep_extremes(points, ahead_from, count, runs - past_runs, kept);

  std::vector<BalancePoint> thinned;
  thinned.reserve(kept.size());
  std::size_t next = 0;  // the first point not yet stood for
  for (const std::size_t at : kept) {
    BalancePoint point = points[at];
    // A kept point also stands for the dropped points just before it and is projected if any of
    // them was. If points 0 and 4 are kept and 2 is projected, 4 is marked. The last point of all
    // is kept, so no dropped point is left over.
    for (std::size_t i = next; i < at && !point.projected; ++i)
      point.projected = points[i].projected;
    next = at + 1;
    thinned.push_back(point);
  }
  return thinned;
}

}  // namespace ledger
