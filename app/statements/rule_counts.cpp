/*
 * Applies the user's rules to booked transactions instead of an imported file. Each transaction is
 * first turned back into statement rows with signed amounts, and those rows go through
 * matches_folded, the same test the import's RuleSet uses, so both agree on what a match is. Rule
 * texts are folded before the loop over transactions and each description once per row, since
 * every rule meets every row. The "Uncategorised" count needs no rows and looks at the entries
 * directly.
 */
#include "statements/rule_counts.hpp"

#include <algorithm>
#include <string>

#include "statements/payee_key.hpp"
#include "statements/rules.hpp"

namespace quorvale::statements {

namespace {

// A transaction's entry as a row of its account's statement, the description folded once.
struct JudgedRow {
  StatementRow row;
  std::string folded_description;
  ledger::Uuid account;
};

bool on_a_statement(const ledger::Books& books, const ledger::Uuid& account_id) {
  const auto account = books.accounts.find(account_id);
  if (account == books.accounts.end()) return false;
  const ledger::AccountType type = account->second.account_type;
  return type == ledger::AccountType::Asset || type == ledger::AccountType::Liability;
}

void rows_of(const ledger::Books& books, const ledger::Transaction& transaction,
             std::vector<JudgedRow>& rows) {
  // The caller passes the same vector for each transaction, so rows of the previous one must go
  // first.
  rows.clear();
  for (const ledger::Entry& entry : transaction.entries) {
    if (!on_a_statement(books, entry.account_id)) continue;
    JudgedRow judged;
    judged.row.date = entry.date;
    judged.row.description = entry.description;
    // Credits turn negative, so a credit of 45.10 is judged as -45.10, money out.
    judged.row.amount =
        entry.entry_type == ledger::Side::Debit ? entry.amount : entry.amount.negated();
    judged.folded_description = folded_text(entry.description);
    judged.account = entry.account_id;
    rows.push_back(std::move(judged));
  }
}

}  // namespace

std::vector<RuleMatchCount> count_rule_matches(const ledger::Books& books) {
  std::vector<RuleMatchCount> counts;
  std::vector<std::string> folded_texts;
  counts.reserve(books.rules.size());
  folded_texts.reserve(books.rules.size());
  for (const ledger::Rule& rule : books.rules) {
    // counts, folded_texts and books.rules share one index, so all are filled in rule order.
    counts.push_back({rule.id, 0});
    folded_texts.push_back(folded_text(rule.description_text));
  }
  if (books.rules.empty()) return counts;

  std::vector<JudgedRow> rows;
  for (const ledger::Transaction& transaction : books.transactions) {
    rows_of(books, transaction, rows);
    // Without an asset or liability entry there is no row for a rule to match.
    if (rows.empty()) continue;
    for (std::size_t i = 0; i < books.rules.size(); ++i) {
      // Stops at the first matching row, so a transfer between two asset accounts adds one, not
      // two.
      const bool matched = std::ranges::any_of(rows, [&](const JudgedRow& judged) {
        return matches_folded(books.rules[i], folded_texts[i], judged.row,
                              judged.folded_description, judged.account);
      });
      if (matched) ++counts[i].count;
    }
  }
  return counts;
}

std::optional<UncategorisedCount> count_uncategorised(const ledger::Books& books) {
  const auto account = find_uncategorised_account(books);
  // No account gives no result at all, which differs from an account with a count of zero.
  if (!account) return std::nullopt;
  UncategorisedCount found{*account, 0};
  for (const ledger::Transaction& transaction : books.transactions) {
    const bool uses = std::ranges::any_of(transaction.entries, [&](const ledger::Entry& entry) {
      return entry.account_id == *account;
    });
    if (uses) ++found.count;
  }
  return found;
}

}  // namespace quorvale::statements
