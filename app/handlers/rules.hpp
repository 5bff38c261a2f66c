// Import rule commands: list, add (a fresh id, answered), replace, delete, and put in a new
// order. A rule must name accounts the books have. Two counts show how the rules meet the
// books: the transactions each rule would match, and those still in "Uncategorised".
#pragma once

#include <vector>

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"
#include "ledger/rules.hpp"

namespace quorvale::handlers::rules {

CommandResult rules(Repo& repo);
CommandResult add_rule(Repo& repo, ledger::Rule rule);
CommandResult update_rule(Repo& repo, ledger::Rule rule);
CommandResult delete_rule(Repo& repo, ledger::Uuid id);
// `ids` must be the ids of all the books' rules, each once, in the order wanted.
CommandResult reorder_rules(Repo& repo, std::vector<ledger::Uuid> ids);
// [{"rule_id":"…","count":3}] in the rules' order.
CommandResult rule_matches(Repo& repo);
// {"account_id":"…","count":12}, or null when the books have no "Uncategorised" account.
CommandResult uncategorised(Repo& repo);

}  // namespace quorvale::handlers::rules
