/*
 * Chooses the other account for each statement row and tells where the choice came from.
 * propose_accounts learns a PayeeHistory from the books and prepares a RuleSet once, then asks the
 * rules, the history and the "Uncategorised" account in that order for each row. All rule matching
 * ends in matches_folded, which expects its texts already folded by folded_text; the history uses
 * payee_key for both learning and lookup. Only uncategorised_account changes the books.
 */
#include "statements/rules.hpp"

#include <algorithm>

#include "statements/payee_key.hpp"

namespace quorvale::statements {

namespace {

// An empty rule text is contained in, and starts, every description, but equals only an empty one.
bool text_matches(ledger::TextMatch match, std::string_view folded_rule,
                  std::string_view folded_row) {
  switch (match) {
    case ledger::TextMatch::Contains: return folded_row.find(folded_rule) != std::string::npos;
    case ledger::TextMatch::StartsWith: return folded_row.starts_with(folded_rule);
    case ledger::TextMatch::Equals: return folded_row == folded_rule;
  }
  return false;
}

bool statement_side(const ledger::Account& account) {
  return account.account_type == ledger::AccountType::Asset ||
         account.account_type == ledger::AccountType::Liability;
}

}  // namespace

// Conditions the rule leaves unset are skipped, so a rule with none set matches every row.
// folded_description stands in for row.description, which is not read here.
bool matches_folded(const ledger::Rule& rule, std::string_view folded_rule_text,
                    const StatementRow& row, std::string_view folded_description,
                    const ledger::Uuid& statement_account) {
  if (rule.statement_account_id && *rule.statement_account_id != statement_account) return false;
  // The sign gives the way: -20 is Out, and an amount that is not negative fails a rule that asks
  // for Out.
  if (rule.money_way) {
    const bool out = row.amount.is_negative();
    if (out != (*rule.money_way == ledger::MoneyWay::Out)) return false;
  }
  // The limits compare the size without its sign and include both ends: with 10 and 50, both -10
  // and 50 pass.
  const ledger::Decimal size = row.amount.abs();
  if (rule.amount_min && size < *rule.amount_min) return false;
  if (rule.amount_max && size > *rule.amount_max) return false;
  return !rule.description_match ||
         text_matches(*rule.description_match, folded_rule_text, folded_description);
}

bool rule_matches(const ledger::Rule& rule, const StatementRow& row,
                  const ledger::Uuid& statement_account) {
  return matches_folded(rule, folded_text(rule.description_text), row, folded_text(row.description),
                        statement_account);
}

// Keeps a view of the rules, not a copy: they must outlive this object and stay unchanged, or
// folded_texts_ no longer lines up with them.
RuleSet::RuleSet(std::span<const ledger::Rule> rules) : rules_(rules) {
  folded_texts_.reserve(rules.size());
  for (const ledger::Rule& rule : rules)
    folded_texts_.push_back(folded_text(rule.description_text));
}

const ledger::Rule* RuleSet::first_match(const StatementRow& row,
                                         const ledger::Uuid& statement_account) const {
  const std::string description = folded_text(row.description);
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (matches_folded(rules_[i], folded_texts_[i], row, description, statement_account)) {
      // Points into the caller's rules, so it remains valid after the RuleSet is gone, as
      // first_matching_rule needs.
      return &rules_[i];
    }
  }
  return nullptr;
}

const ledger::Rule* first_matching_rule(std::span<const ledger::Rule> rules,
                                        const StatementRow& row,
                                        const ledger::Uuid& statement_account) {
  return RuleSet(rules).first_match(row, statement_account);
}

// Pairs each asset or liability entry with the other accounts of its transaction, under the payee
// key of that entry's description. A transfer between two such accounts teaches both directions.
PayeeHistory PayeeHistory::learn(const ledger::Books& books) {
  PayeeHistory history;
  const auto uncategorised = find_uncategorised_account(books);
  const auto is_statement_side = [&](const ledger::Uuid& id) {
    const auto account = books.accounts.find(id);
    return account != books.accounts.end() && statement_side(account->second);
  };
  for (std::size_t place = 0; place < books.transactions.size(); ++place) {
    const auto& entries = books.transactions[place].entries;
    for (const ledger::Entry& entry : entries) {
      if (!is_statement_side(entry.account_id)) continue;
      std::string key = payee_key(entry.description);
      // Descriptions that leave no key would otherwise all share one history.
      if (key.empty()) continue;
      auto& uses = history.uses_[std::move(key)];
      for (const ledger::Entry& other : entries) {
        // "Uncategorised" is no real choice and must not be learned as one. When the books have no
        // such account the optional is empty, equals no id and skips nothing.
        if (other.account_id == entry.account_id || other.account_id == uncategorised) continue;
        auto use = std::find_if(uses.begin(), uses.end(),
                                [&](const Use& u) { return u.account == other.account_id; });
        if (use == uses.end()) use = uses.insert(uses.end(), Use{other.account_id});
        // Counts entries, not transactions: two entries in the same other account add two.
        ++use->count;
        // Places only grow during the loop, so the last write is the latest use.
        use->latest = place;
      }
    }
  }
  return history;
}

std::optional<ledger::Uuid> PayeeHistory::account_for(std::string_view description,
                                                      const ledger::Uuid& statement_account) const {
  const auto found = uses_.find(payee_key(description));
  if (found == uses_.end()) return std::nullopt;
  const Use* best = nullptr;
  for (const Use& use : found->second) {
    // The history is shared by all accounts, so the statement's own account may be among the uses
    // and is left out here.
    if (use.account == statement_account) continue;
    // Three uses beat two; at two each, the use with the later place wins.
    if (best == nullptr || use.count > best->count ||
        (use.count == best->count && use.latest > best->latest)) {
      best = &use;
    }
  }
  // Reached when the key's list is empty or holds only the statement's own account.
  if (best == nullptr) return std::nullopt;
  return best->account;
}

std::vector<Proposal> propose_accounts(const ledger::Books& books,
                                       std::span<const StatementRow> rows,
                                       const ledger::Uuid& statement_account) {
  const PayeeHistory history = PayeeHistory::learn(books);
  const auto uncategorised = find_uncategorised_account(books);
  const RuleSet rules(books.rules);
  std::vector<Proposal> proposals;
  proposals.reserve(rows.size());
  for (const StatementRow& row : rows) {
    Proposal proposal;
    proposal.description = row.description;
    // The row's original description is matched; the rule's clean description only replaces the
    // text in the proposal.
    if (const ledger::Rule* rule = rules.first_match(row, statement_account)) {
      proposal.source = ProposalSource::Rule;
      proposal.account_id = rule->account_id;
      proposal.rule_id = rule->id;
      if (rule->clean_description) proposal.description = *rule->clean_description;
    } else if (auto guess = history.account_for(row.description, statement_account)) {
      proposal.source = ProposalSource::Guess;
      proposal.account_id = guess;
    } else {
      // source keeps its default, Uncategorised, and the id stays empty when the books lack that
      // account.
      proposal.account_id = uncategorised;
    }
    proposals.push_back(std::move(proposal));
  }
  return proposals;
}

std::optional<ledger::Uuid> find_uncategorised_account(const ledger::Books& books) {
  std::optional<ledger::Uuid> found;
  for (const auto& [id, account] : books.accounts) {
    if (account.name != kUncategorisedName) continue;
    // The map's order is no order: the smallest id keeps the choice the same every time.
    if (!found || id < *found) found = id;
  }
  return found;
}

// new_id is used only when no account has the name; otherwise the existing id is returned and the
// books stay as they are.
ledger::Uuid uncategorised_account(ledger::Books& books, const ledger::Uuid& new_id) {
  if (auto existing = find_uncategorised_account(books)) return *existing;
  ledger::Account account;
  account.id = new_id;
  account.name = std::string(kUncategorisedName);
  account.account_type = ledger::AccountType::Expense;
  ledger::add_account(books, account);
  return new_id;
}

}  // namespace quorvale::statements
