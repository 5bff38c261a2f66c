// The starter set offered when books are created: the accounts most households keep, each
// with the type that gives it the right normal balance, so a newcomer starts from a working
// chart of accounts instead of an empty one. Adding several accounts at once is one change,
// taken back by one undo.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "books_file/money_repo.hpp"
#include "commands/command_records.hpp"
#include "commands/command_result.hpp"
#include "ledger/books.hpp"
#include "ledger/records.hpp"

namespace quorvale::handlers::starter_accounts {

struct StarterAccount {
  std::string_view name;
  ledger::AccountType account_type;
};

// The set, in the order the new-books form shows it (by type, then as a household meets them).
std::span<const StarterAccount> starter_set();

// `starter_accounts`: the set as NewAccount records with a zero starting balance, so a caller
// can hand the ones it keeps straight to `new_file` or `add_accounts`.
CommandResult starter_accounts();

// Puts the accounts into `books` with fresh ids and a zero balance. One that the books hold
// already (same name and type) is left out, so offering the set twice never doubles it.
// Answers how many were added.
std::size_t add_new_accounts(ledger::Books& books, std::vector<NewAccount> accounts);

// `add_accounts`: the accounts added in one change; an empty list is refused, as is a list that
// adds nothing, so no undo step is recorded for nothing.
CommandResult add_accounts(Repo& repo, std::vector<NewAccount> accounts);

}  // namespace quorvale::handlers::starter_accounts
