/*
 * Lists a fixed set of accounts as JSON and adds a chosen list of accounts to the books. The
 * command handler refuses lists that would change nothing and leaves the adding to a function that
 * needs only the books, not the whole repo.
 */
#include "handlers/starter_accounts.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "ledger/json.hpp"

namespace quorvale::handlers::starter_accounts {

namespace {

using enum ledger::AccountType;

// The order here is the order of the answer. The size must follow the list: too many rows do not
// compile, while too few leave trailing accounts with empty names.
constexpr std::array<StarterAccount, 14> kStarterSet{{
    {"Checking", Asset},
    {"Savings", Asset},
    {"Cash", Asset},
    {"Credit card", Liability},
    {"Salary", Revenue},
    {"Groceries", Expense},
    {"Rent or mortgage", Expense},
    {"Utilities", Expense},
    {"Transport", Expense},
    {"Eating out", Expense},
    {"Health", Expense},
    {"Insurance", Expense},
    {"Entertainment", Expense},
    {"Opening balances", Equity},
}};

// Both fields must match exactly, letter case included, so an Asset called Health does not block
// the Expense of that name.
bool already_kept(const ledger::Books& books, const NewAccount& account) {
  return std::ranges::any_of(books.accounts, [&](const auto& stored) {
    return stored.second.name == account.name && stored.second.account_type == account.account_type;
  });
}

}  // namespace

std::span<const StarterAccount> starter_set() { return kStarterSet; }

CommandResult starter_accounts() {
  std::string out;
  ledger::JsonWriter w(out);
  const ledger::Decimal zero{};
  w.begin_array();
  for (const StarterAccount& account : kStarterSet) {
    ledger::write_object(w, ledger::Member{"name", account.name},
                         ledger::Member{"account_type", account.account_type},
                         ledger::Member{"starting_balance", zero});
  }
  w.end_array();
  return out;
}

std::size_t add_new_accounts(ledger::Books& books, std::vector<NewAccount> accounts) {
  std::size_t added = 0;
  for (NewAccount& account : accounts) {
    // Tested against the books as they grow, so a name and type repeated within the list is added
    // once. It must also come before the name is moved out below.
    if (already_kept(books, account)) continue;
    // The balance starts at zero and the received amount goes into the starting balance, so the
    // two stay apart.
    ledger::add_account(
        books, ledger::Account{ledger::Uuid::new_v4(), std::move(account.name),
                               account.account_type, ledger::Decimal{}, account.starting_balance});
    ++added;
  }
  return added;
}

CommandResult add_accounts(Repo& repo, std::vector<NewAccount> accounts) {
  if (accounts.empty()) return std::unexpected(std::string("No accounts were chosen to add"));
  // Zero added means each account was skipped as a duplicate, which is answered as a failure.
  if (add_new_accounts(repo.books, std::move(accounts)) == 0) {
    return std::unexpected(std::string("These accounts are in the books already"));
  }
  return empty_success();
}

}  // namespace quorvale::handlers::starter_accounts
