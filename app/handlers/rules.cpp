/*
 * Keeps the import rules in the vector repo.books.rules, whose order is the rules' own order.
 * Adding and replacing first check the accounts a rule names; commands that name a rule find it by
 * id with a linear search. The vector is changed only after these checks have passed, so a refused
 * command leaves the rules as they were. The two counts are computed by the statements functions
 * and only written as JSON here.
 */
#include "handlers/rules.hpp"

#include <algorithm>

#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "statements/rule_counts.hpp"

namespace quorvale::handlers::rules {

namespace {

std::expected<void, std::string> check_accounts(const ledger::Books& books,
                                                const ledger::Rule& rule) {
  // Covers the rule's account and its optional statement account; a null pointer stands for one
  // that is not set, and passes the check.
  for (const ledger::Uuid* id :
       {&rule.account_id, rule.statement_account_id ? &*rule.statement_account_id : nullptr}) {
    if (id != nullptr && !books.accounts.contains(*id)) {
      return std::unexpected("Account " + id->to_string() + " not found.");
    }
  }
  return {};
}

auto find_rule(std::vector<ledger::Rule>& rules, const ledger::Uuid& id) {
  return std::find_if(rules.begin(), rules.end(),
                      [&](const ledger::Rule& rule) { return rule.id == id; });
}

std::string rule_not_found(const ledger::Uuid& id) {
  return "Rule " + id.to_string() + " not found.";
}

}  // namespace

CommandResult rules(Repo& repo) { return ledger::to_json(repo.books.rules); }

CommandResult add_rule(Repo& repo, ledger::Rule rule) {
  if (auto checked = check_accounts(repo.books, rule); !checked) {
    return std::unexpected(checked.error());
  }
  // An id sent by the caller is overwritten here.
  rule.id = ledger::Uuid::new_v4();
  // The answer is made before the push, because the rule is moved from there and should not be
  // read afterwards.
  std::string answer = ledger::to_json(rule.id);
  repo.books.rules.push_back(std::move(rule));
  return answer;
}

CommandResult update_rule(Repo& repo, ledger::Rule rule) {
  if (auto checked = check_accounts(repo.books, rule); !checked) {
    return std::unexpected(checked.error());
  }
  const auto found = find_rule(repo.books.rules, rule.id);
  // The rule is moved only after this test, so its id can still go into the message. A replaced
  // rule keeps its place in the order.
  if (found == repo.books.rules.end()) return std::unexpected(rule_not_found(rule.id));
  *found = std::move(rule);
  return empty_success();
}

CommandResult delete_rule(Repo& repo, ledger::Uuid id) {
  const auto found = find_rule(repo.books.rules, id);
  if (found == repo.books.rules.end()) return std::unexpected(rule_not_found(id));
  repo.books.rules.erase(found);
  return empty_success();
}

CommandResult reorder_rules(Repo& repo, std::vector<ledger::Uuid> ids) {
  std::vector<ledger::Rule>& rules = repo.books.rules;
  std::vector<ledger::Rule> ordered;
  ordered.reserve(rules.size());
  // Marks by position the rules already named. With rules A, B, C, the ids A, A stop at the second
  // A because taken[0] is set; the ids A, B pass the loop but fail the size test below with 2
  // against 3.
  std::vector<bool> taken(rules.size());
  for (const ledger::Uuid& id : ids) {
    const auto found = find_rule(rules, id);
    const auto at = static_cast<std::size_t>(found - rules.begin());
    // The end test must come first: for an unknown id, at equals rules.size(), which is past the
    // last element of taken.
    if (found == rules.end() || taken[at]) {
      return std::unexpected("The order must name each of the books' rules once.");
    }
    taken[at] = true;
    // Copied rather than moved, since a later id may still be refused and the books' rules must
    // then be intact.
    ordered.push_back(*found);
  }
  if (ordered.size() != rules.size()) {
    return std::unexpected("The order must name each of the books' rules once.");
  }
  rules = std::move(ordered);
  return empty_success();
}

CommandResult rule_matches(Repo& repo) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_array();
  for (const auto& [rule_id, count] : statements::count_rule_matches(repo.books)) {
    ledger::write_object(w, ledger::Member{"rule_id", rule_id}, ledger::Member{"count", count});
  }
  w.end_array();
  return out;
}

CommandResult uncategorised(Repo& repo) {
  const auto found = statements::count_uncategorised(repo.books);
  // No result answers null, while a result with a count of 0 still answers an object.
  if (!found) return std::string("null");
  std::string out;
  ledger::JsonWriter w(out);
  ledger::write_object(w, ledger::Member{"account_id", found->account_id},
                       ledger::Member{"count", found->count});
  return out;
}

}  // namespace quorvale::handlers::rules
