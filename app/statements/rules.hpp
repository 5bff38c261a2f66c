// The account on the other side of each imported row: the first of the user's rules that
// matches; else the account most often used with the same payee before, as a guess; else the
// books' "Uncategorised" account. Pure: the books and the rows in, proposals out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ledger/books.hpp"
#include "ledger/rules.hpp"
#include "statements/statement.hpp"

namespace quorvale::statements {

inline constexpr std::string_view kUncategorisedName = "Uncategorised";

// Whether every condition of the rule holds for the row of a statement imported into
// `statement_account`.
bool rule_matches(const ledger::Rule& rule, const StatementRow& row,
                  const ledger::Uuid& statement_account);

// rule_matches with the rule's text and the row's description already folded (folded_text),
// for callers that judge many rows or many rules.
bool matches_folded(const ledger::Rule& rule, std::string_view folded_rule_text,
                    const StatementRow& row, std::string_view folded_description,
                    const ledger::Uuid& statement_account);

// The first rule in the user's order that matches; none when none does.
const ledger::Rule* first_matching_rule(std::span<const ledger::Rule> rules,
                                        const StatementRow& row,
                                        const ledger::Uuid& statement_account);

// The rules made ready for many rows: each text folded once, not once a row.
class RuleSet {
 public:
  explicit RuleSet(std::span<const ledger::Rule> rules);
  const ledger::Rule* first_match(const StatementRow& row,
                                  const ledger::Uuid& statement_account) const;

 private:
  std::span<const ledger::Rule> rules_;
  std::vector<std::string> folded_texts_;  // by rule
};

// What the books say about payees: for each payee key, the account most often on the other
// side of an asset or liability account's entry with that payee (the latest on a tie).
class PayeeHistory {
 public:
  static PayeeHistory learn(const ledger::Books& books);
  // The learned account for this description, never the statement's own account.
  std::optional<ledger::Uuid> account_for(std::string_view description,
                                          const ledger::Uuid& statement_account) const;

 private:
  struct Use {
    ledger::Uuid account;
    std::size_t count = 0;
    std::size_t latest = 0;  // the transaction's place in the books, for ties
  };
  std::unordered_map<std::string, std::vector<Use>> uses_;  // payee key -> accounts used
};

enum class ProposalSource : std::uint8_t { Rule, Guess, Uncategorised };

struct Proposal {
  ProposalSource source = ProposalSource::Uncategorised;
  // The other account; none when the books have no "Uncategorised" account yet (made on
  // first need, when the import is booked).
  std::optional<ledger::Uuid> account_id;
  std::string description;              // the rule's cleaner description, else the row's
  std::optional<ledger::Uuid> rule_id;  // the rule that decided
};

// One proposal per row, in the rows' order.
std::vector<Proposal> propose_accounts(const ledger::Books& books,
                                       std::span<const StatementRow> rows,
                                       const ledger::Uuid& statement_account);

// The books' "Uncategorised" expense account, added with `new_id` when there is none yet.
ledger::Uuid uncategorised_account(ledger::Books& books, const ledger::Uuid& new_id);
std::optional<ledger::Uuid> find_uncategorised_account(const ledger::Books& books);

}  // namespace quorvale::statements
