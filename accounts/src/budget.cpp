/*
 * Keeps the budgets of expense and revenue accounts and sets one month's postings against them.
 * Changes to the budget list are checked first, so a refused one leaves the books as they were.
 * The month's answer takes two passes: the entries are summed by account, then the accounts are
 * walked in their listing order and each sum is matched with its budget. A sum that cannot be held
 * ends the calculation with an error, not a partial answer.
 */
#include "ledger/budget.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "ledger/books.hpp"
#include "posted_too_large.hpp"

namespace ledger {

namespace {

BooksError too_large(const Books& books, const Uuid& account_id) {
  const auto found = books.accounts.find(account_id);
  const std::string what =
      found == books.accounts.end() ? account_id.to_string() : found->second.name;
  return posted_too_large(what);
}

bool is_category(AccountType type) {
  return type == AccountType::Expense || type == AccountType::Revenue;
}

// Net sums on the account's own side, so refunds can take them below zero. The flag tells entries
// that cancel out from no entries at all.
struct Movement {
  Decimal spent;
  Decimal scheduled;
  bool moved = false;
};

}  // namespace

std::optional<Month> Month::parse(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  Month m;
  // from_chars stops at the first bad character and accepts a leading minus, so both the end and
  // each character are checked: "1x" and "-123" are refused.
  const auto digits = [](std::string_view part, int& out) {
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
    return error == std::errc{} && end == part.data() + part.size() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(text.substr(0, 4), m.year) || !digits(text.substr(5, 2), m.month)) {
    return std::nullopt;
  }
  if (m.month < 1 || m.month > 12) return std::nullopt;
  return m;
}

std::string Month::to_string() const { return first_day().to_string().substr(0, 7); }

// The date is dereferenced unchecked, so the month must be 1 to 12, as parse ensures.
Date Month::first_day() const { return *Date::from_ymd(year, month, 1); }

// Going through the next month's first day spares a table of month lengths: 2024-02 gives
// 2024-03-01, then 2024-02-29.
Date Month::last_day() const { return *first_day().add_months(1)->add_days(-1); }

// An override replaces the usual amount, even when it is zero.
Decimal Budget::amount_for(Month month) const {
  const auto found = overrides.find(month);
  return found == overrides.end() ? amount : found->second;
}

std::expected<void, BooksError> set_budget(Books& books, Budget budget) {
  const auto account = books.accounts.find(budget.account_id);
  if (account == books.accounts.end()) {
    return std::unexpected(
        BooksError::from_str("Account not found for id: " + budget.account_id.to_string()));
  }
  if (!is_category(account->second.account_type)) {
    return std::unexpected(BooksError::from_str("Only expense and revenue accounts have budgets; " +
                                                account->second.name + " is not one"));
  }
  // A zero that carries a minus sign still counts as zero.
  const auto negative = [](const Decimal& d) { return d.is_negative() && !d.is_zero(); };
  if (negative(budget.amount) || std::any_of(budget.overrides.begin(), budget.overrides.end(),
                                             [&](const auto& o) { return negative(o.second); })) {
    return std::unexpected(BooksError::from_str("A budget is not a negative amount"));
  }
  // The new budget replaces the old one whole, in its place in the list; earlier overrides are not
  // merged in.
  const auto same = std::find_if(books.budgets.begin(), books.budgets.end(), [&](const Budget& b) {
    return b.account_id == budget.account_id;
  });
  if (same != books.budgets.end()) {
    *same = std::move(budget);
  } else {
    books.budgets.push_back(std::move(budget));
  }
  return {};
}

std::expected<void, BooksError> delete_budget(Books& books, const Uuid& account_id) {
  const auto removed =
      std::erase_if(books.budgets, [&](const Budget& b) { return b.account_id == account_id; });
  if (removed == 0) {
    return std::unexpected(
        BooksError::from_str("No budget for account " + account_id.to_string() + "."));
  }
  return {};
}

std::expected<BudgetMonth, BooksError> budget_month(const Books& books, Month month) {
  const std::int32_t first = month.first_day().days_since_epoch();
  const std::int32_t last = month.last_day().days_since_epoch();
  std::unordered_map<Uuid, Movement> movements;
  for (const Transaction& transaction : books.transactions) {
    if (transaction.entries.empty()) continue;
    // A transaction is dated by its first entry, as in every register.
    const std::int32_t day = transaction.entries.front().date.days_since_epoch();
    // Both ends are inclusive. A transaction first dated 31 January counts wholly in January, even
    // if its second entry is dated 2 February.
    if (day < first || day > last) continue;
    for (const Entry& entry : transaction.entries) {
      const auto account = books.accounts.find(entry.account_id);
      if (account == books.accounts.end() || !is_category(account->second.account_type)) continue;
      const Side own =
          account->second.account_type == AccountType::Expense ? Side::Debit : Side::Credit;
      Movement& m = movements[entry.account_id];
      // Any status but Recorded counts as scheduled. The reference lets the checked result be
      // written straight back into the account's movement.
      Decimal& sum = transaction.status == TransactionStatus::Recorded ? m.spent : m.scheduled;
      // An expense grows by debits and revenue by credits: a debit of 50 and a credit of 20 leave
      // an expense at 30.
      auto next = entry.entry_type == own ? add(sum, entry.amount) : sub(sum, entry.amount);
      if (!next) return std::unexpected(too_large(books, entry.account_id));
      sum = *next;
      m.moved = true;
    }
  }
  BudgetMonth answer;
  answer.month = month;
  // The pointers refer into books.budgets, which must not change while they are in use.
  std::unordered_map<Uuid, const Budget*> budgets;
  for (const Budget& budget : books.budgets) budgets.emplace(budget.account_id, &budget);
  for (const Account& account : accounts(books)) {
    const Movement m = movements.contains(account.id) ? movements.at(account.id) : Movement{};
    const auto budget = budgets.find(account.id);
    if (budget == budgets.end()) {
      // Revenue without a budget is left out; an expense is listed even when its entries cancel
      // out.
      if (m.moved && account.account_type == AccountType::Expense) {
        answer.unbudgeted.push_back({account.id, m.spent, m.scheduled});
      }
      continue;
    }
    BudgetLine line{account.id, budget->second->amount_for(month), m.spent, m.scheduled, {}, false};
    // Scheduled amounts use up the budget too: 100 budgeted, 70 spent and 40 scheduled leave -10,
    // which is over. Using exactly 100 is not.
    auto used = add(line.spent, line.scheduled);
    if (!used) return std::unexpected(too_large(books, account.id));
    auto left = sub(line.budget, *used);
    if (!left) return std::unexpected(too_large(books, account.id));
    line.left = *left;
    line.over = *used > line.budget;
    // The totals cover budgeted lines only, expense and revenue together.
    for (auto [total, part] :
         {std::pair{&answer.budget, &line.budget}, std::pair{&answer.spent, &line.spent},
          std::pair{&answer.scheduled, &line.scheduled}, std::pair{&answer.left, &line.left}}) {
      auto sum = add(*total, *part);
      if (!sum)
        return std::unexpected(BooksError::from_str("The month's budgets are too large to hold"));
      *total = *sum;
    }
    answer.lines.push_back(std::move(line));
  }
  return answer;
}

}  // namespace ledger
