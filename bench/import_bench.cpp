// Statement import on generated books of 100,000 transactions: the account proposed for each
// row of a 100,000-row statement (the user's rules first, then the payees' history), and the
// search for duplicates of those rows.
#include <cstdio>
#include <string>
#include <vector>

#include "books_gen.hpp"
#include "harness.hpp"
#include "statements/duplicates.hpp"
#include "statements/rules.hpp"

namespace {

namespace st = quorvale::statements;

// Sizes both the generated books and the statement. The case names below spell the number out, so
// change them together.
constexpr std::int64_t kRows = 100'000;

// Payees as banks write them: store numbers, dates and card digits around the name.
std::vector<st::StatementRow> statement_rows(const bench::GeneratedBooks& generated) {
  static const char* const kPayees[] = {
      "SAFEWAY #1552",     "TESCO STORES 2231",      "SHELL 0042 02/05",
      "CORNER CAFE",       "CARD 4000XXXX3333 AMZN", "WIDGETWORKS PAYROLL",
      "CITY WATER 889812", "RENT STANDING ORDER",    "NEW BAKERY",
      "ESSO MAIN ST 4411",
  };
  std::vector<st::StatementRow> rows;
  rows.reserve(kRows);
  ledger::Date day = generated.history_start;
  for (std::int64_t i = 0; i < kRows; ++i) {
    st::StatementRow row;
    row.line = static_cast<std::size_t>(i + 2);
    // Rows 0 to 28 share the first day, row 29 opens the second, and the date then moves on every
    // 30 rows. When add_days has no date to give, the day stays as it is.
    if (i % 30 == 29) day = day.add_days(1).value_or(day);
    row.date = day;
    // Runs from -25000 to 24999, so amounts lie between -250.00 and 249.99. Row 1 gives 7919 -
    // 25000 = -17081, written as "-170.81".
    const auto cents = (i * 7919) % 50000 - 25000;
    // Adding 100 and dropping the first digit pads the cents to two places: 5 becomes 105, then
    // "05".
    row.amount = ledger::Decimal::parse(std::to_string(cents / 100) + "." +
                                        std::to_string(100 + std::abs(cents % 100)).substr(1))
                     .value_or(ledger::Decimal{});
    // Division drops the sign below one unit: -50 / 100 is 0, which reads "0.50", so the minus is
    // put back here.
    if (cents < 0 && cents > -100) row.amount = row.amount.negated();
    // 10 payees and 97 suffixes share no factor, so the descriptions repeat only after 970 rows.
    row.description = std::string(kPayees[i % std::size(kPayees)]) + " " + std::to_string(i % 97);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Twenty-five rules of every kind; most rows pass several before one matches, some none.
std::vector<ledger::Rule> rules_for(const bench::GeneratedBooks& generated) {
  std::vector<ledger::Rule> rules;
  std::vector<ledger::Uuid> others;
  for (const auto& [id, account] : generated.books.accounts) {
    if (id != generated.bank) others.push_back(id);
  }
  static const char* const kTexts[] = {"amazon", "netflix", "spotify", "uber", "lyft",
                                       "tesco",  "safeway", "shell",   "esso", "bakery"};
  for (int i = 0; i < 25; ++i) {
    ledger::Rule rule;
    rule.id = ledger::Uuid::new_v4();
    // The size is a divisor here, so the books need at least one account besides the bank.
    rule.account_id = others[static_cast<std::size_t>(i) % others.size()];
    // Rules 4, 9, 14, 19 and 24 get no description text.
    if (i % 5 != 4) {
      rule.description_match = static_cast<ledger::TextMatch>(i % 3);
      rule.description_text = kTexts[i % 10];
    }
    if (i % 4 == 1) rule.money_way = ledger::MoneyWay::Out;
    if (i % 6 == 2) rule.amount_max = ledger::Decimal::parse("100").value();
    if (i % 7 == 3) rule.statement_account_id = generated.bank;
    if (i >= 20) rule.amount_min = ledger::Decimal::parse("100000").value();  // never reached
    rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Report report;
  bench::GeneratedBooks generated = bench::generate_books({.transactions = kRows});
  generated.books.rules = rules_for(generated);
  const std::vector<st::StatementRow> rows = statement_rows(generated);
  const ledger::Books& books = generated.books;

  // The floor of both: reading every row's description once, as any proposal must.
  const auto touch_rows = [&] {
    // Sums stored lengths without walking the characters; memo is empty in these rows.
    // DoNotOptimize keeps the unused sum from being optimized away.
    std::size_t bytes = 0;
    for (const auto& row : rows) bytes += row.description.size() + row.memo.size();
    benchmark::DoNotOptimize(bytes);
  };
  // Registration only stores the lambda. It refers to main's locals, which therefore have to live
  // until report.run returns, and books.rules must be filled before then. Freeing the proposals
  // happens inside the timed lambda, so it counts towards the case.
  bench::add_case(
      "propose_accounts/100000",
      [&](benchmark::State& s) {
        bench::run_beside_floor(s, bench::nothing, touch_rows, bench::nothing, [&] {
          auto proposals = st::propose_accounts(books, rows, generated.bank);
          benchmark::DoNotOptimize(proposals.data());
        });
      },
      8);
  bench::add_case(
      "rules_only/100000",
      [&](benchmark::State& s) {
        // Built once outside the timed lambda, so the figure covers matching alone and not the
        // construction of the rule set.
        const st::RuleSet rule_set(books.rules);
        bench::run_beside_floor(s, bench::nothing, touch_rows, bench::nothing, [&] {
          std::size_t matched = 0;
          for (const auto& row : rows)
            matched += rule_set.first_match(row, generated.bank) != nullptr;
          benchmark::DoNotOptimize(matched);
        });
      },
      8);
  bench::add_case(
      "find_duplicates/100000",
      [&](benchmark::State& s) {
        bench::run_beside_floor(s, bench::nothing, touch_rows, bench::nothing, [&] {
          auto matches = st::find_duplicates(books, rows, generated.bank);
          benchmark::DoNotOptimize(matches.data());
        });
      },
      8);
  return report.run(argc, argv);
}
