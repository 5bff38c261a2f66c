// How the user's rules meet the books as they stand: how many transactions each rule would
// match, and how many transactions still wait in "Uncategorised". Pure: the books in, counts
// out.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ledger/books.hpp"

namespace quorvale::statements {

struct RuleMatchCount {
  ledger::Uuid rule_id;
  std::size_t count = 0;  // transactions the rule matches, whichever rule comes first
};

// One count per rule, in the rules' order. A transaction is judged as a statement would show
// it: each of its entries in an asset or liability account is a row of that account's
// statement (a debit is money in). It counts once for a rule however many rows match.
std::vector<RuleMatchCount> count_rule_matches(const ledger::Books& books);

struct UncategorisedCount {
  ledger::Uuid account_id;
  std::size_t count = 0;  // transactions with an entry in the account
};

// None when the books have no "Uncategorised" account.
std::optional<UncategorisedCount> count_uncategorised(const ledger::Books& books);

}  // namespace quorvale::statements
