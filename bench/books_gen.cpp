/*
 * Fills a set of household books from one stream of random numbers and turns the result into text
 * files other programs can load. Fixed tables of accounts, payees and weighted transaction kinds
 * steer the draws, and the kinds name their accounts by table position, which generate_books maps
 * to the ids it has drawn. The journal and rule writers take the result of generate_books, since
 * they look up each posting's account in its journal_names. The statement writer needs no books
 * and runs a generator of its own. Adding, dropping or reordering a draw shifts the values drawn
 * after it, so figures measured before and after such a change rest on different data.
 */
#include "books_gen.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "test_support/files.hpp"

namespace bench {
namespace {

using ledger::Account;
using ledger::AccountType;
using ledger::Date;
using ledger::Decimal;
using ledger::Entry;
using ledger::Side;
using ledger::Transaction;
using ledger::Uuid;

// splitmix64: small, fast and good enough to spread synthetic data.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must be above zero, since it is the divisor.
  std::int64_t below(std::int64_t n) {
    return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n));
  }
  // Both ends can come up: between(300, 30000) is 300 plus a draw below 29701, so 30000 is the
  // highest result.
  std::int64_t between(std::int64_t low, std::int64_t high) { return low + below(high - low + 1); }
  // Version 4 layout, so the ids look like the application's own.
  Uuid uuid() {
    std::array<std::uint8_t, 16> bytes{};
    const std::uint64_t a = next(), b = next();
    std::memcpy(bytes.data(), &a, 8);
    std::memcpy(bytes.data() + 8, &b, 8);
    // The high half of byte 6 becomes the version, 4, so 0xab turns into 0x4b. The next line sets
    // the top two bits of byte 8 to binary 10, the variant, so 0xff turns into 0xbf.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
  }

 private:
  std::uint64_t state_;
};

// Turns whole cents into a decimal with two places: 1250 becomes 12.50. The magnitude is negated
// as an unsigned number, because negating the lowest 64-bit value as a signed one would overflow.
// It is then split into 32-bit halves for from_parts.
Decimal money(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::uint64_t m =
      negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  return *Decimal::from_parts(negative, 0, static_cast<std::uint32_t>(m >> 32),
                              static_cast<std::uint32_t>(m), 2);
}

// Only for dates that exist, since the result is dereferenced with no check.
Date ymd(int y, int m, int d) { return *Date::from_ymd(y, m, d); }

// The plain name goes into the books, the journal name into the text files. An account that starts
// at zero is left out of the journal's opening transaction.
struct AccountPlan {
  AccountType type;
  std::string_view name;
  std::string_view journal;
  std::int64_t starting_cents;
};

// Index constants below refer to positions in this table.
constexpr std::array<AccountPlan, 21> kAccounts = {{
    {AccountType::Asset, "Bank", "Assets:Bank", 250000},
    {AccountType::Asset, "Savings", "Assets:Savings", 1000000},
    {AccountType::Asset, "Cash", "Assets:Cash", 20000},
    {AccountType::Asset, "Brokerage", "Assets:Brokerage", 0},
    {AccountType::Liability, "Credit Card", "Liabilities:Credit Card", 0},
    {AccountType::Liability, "Mortgage", "Liabilities:Mortgage", 0},
    {AccountType::Liability, "Car Loan", "Liabilities:Car Loan", 0},
    {AccountType::Revenue, "Salary", "Income:Salary", 0},
    {AccountType::Revenue, "Interest", "Income:Interest", 0},
    {AccountType::Revenue, "Dividends", "Income:Dividends", 0},
    {AccountType::Expense, "Groceries", "Expenses:Groceries", 0},
    {AccountType::Expense, "Rent", "Expenses:Rent", 0},
    {AccountType::Expense, "Utilities", "Expenses:Utilities", 0},
    {AccountType::Expense, "Dining", "Expenses:Dining", 0},
    {AccountType::Expense, "Transport", "Expenses:Transport", 0},
    {AccountType::Expense, "Insurance", "Expenses:Insurance", 0},
    {AccountType::Expense, "Health", "Expenses:Health", 0},
    {AccountType::Expense, "Entertainment", "Expenses:Entertainment", 0},
    {AccountType::Expense, "Clothing", "Expenses:Clothing", 0},
    {AccountType::Expense, "Gifts", "Expenses:Gifts", 0},
    {AccountType::Equity, "Opening Balances", "Equity:Opening Balances", 0},
}};
// The expense accounts must stay in one unbroken run, because they are picked as kFirstExpense
// plus 0 to 9, giving rows 10 to 19. Moving a row of the table means changing these numbers too.
constexpr int kBank = 0, kSavings = 1, kCash = 2, kCard = 4, kMortgage = 5, kSalary = 7,
              kInterest = 8, kFirstExpense = 10, kExpenses = 10, kOpening = 20;

// write_statement puts these names into its rows without quotes, so a name must not contain a
// comma.
constexpr std::array<std::string_view, 24> kPayees = {
    "Fresh Market",   "Corner Grocer", "City Power",    "Water Board",    "Trattoria Roma",
    "Noodle House",   "Metro Transit", "Fuel Stop",     "Home Insurance", "Pharmacy Plus",
    "Cinema Central", "Book Nook",     "Outfitters",    "Gift Gallery",   "Bakery Bloom",
    "Hardware Hub",   "Streaming Co",  "Phone Company", "Dentist Smith",  "Gym Club",
    "Pet Supplies",   "Garden Centre", "Coffee Corner", "Taxi Line"};

// The weights of one table must add up to 100, because the loop that picks a kind stops only when
// a weight exceeds what is left of the roll. Only debit may be -1; credit is used as an index as
// it stands.
struct Kind {
  int weight;         // out of 100
  int debit, credit;  // account indices; -1 picks an expense account
  std::int64_t low_cents, high_cents;
  std::string_view description;  // empty: a payee
};

// The bank is on one side of about seven in ten transactions, so it is the busiest account.
constexpr std::array<Kind, 9> kKinds = {{
    {45, -1, kBank, 300, 30000, ""},
    {20, -1, kCard, 300, 20000, ""},
    {8, kBank, kSalary, 200000, 500000, "Salary"},
    {7, kCard, kBank, 10000, 150000, "Card payment"},
    {5, kSavings, kBank, 5000, 100000, "Transfer to savings"},
    {5, kCash, kBank, 2000, 20000, "Cash withdrawal"},
    {5, -1, kCash, 100, 5000, ""},
    {3, kSavings, kInterest, 100, 5000, "Interest"},
    {2, kMortgage, kBank, 80000, 150000, "Mortgage payment"},
}};

// The second set's mix: the bank in two transactions of three (67 of 100).
constexpr std::array<Kind, 8> kBusyBankKinds = {{
    {40, -1, kBank, 300, 30000, ""},
    {10, kBank, kSalary, 200000, 500000, "Salary"},
    {7, kCard, kBank, 10000, 150000, "Card payment"},
    {5, kSavings, kBank, 5000, 100000, "Transfer to savings"},
    {5, kCash, kBank, 2000, 20000, "Cash withdrawal"},
    {20, -1, kCard, 300, 20000, ""},
    {8, -1, kCash, 100, 5000, ""},
    {5, kSavings, kInterest, 100, 5000, "Interest"},
}};

Entry make_entry(const Uuid& id, const Uuid& transaction_id, Date date, std::string description,
                 const Uuid& account, Side side, const Decimal& amount) {
  Entry e;
  e.id = id;
  e.transaction_id = transaction_id;
  e.date = date;
  e.description = std::move(description);
  e.account_id = account;
  e.entry_type = side;
  e.amount = amount;
  return e;
}

void append_date(std::string& out, Date d) { d.append_to(out); }

// One journal posting a line ("    Assets:Bank  -12.50", credits negative), then a blank line.
template <class Entries>
void append_postings(std::string& out, const GeneratedBooks& g, const Entries& entries) {
  // Works for recorded entries and schedule lines alike, as both have an account, a side and an
  // amount. An account without a journal name makes at() throw.
  for (const auto& e : entries) {
    out += "    ";
    out += g.journal_names.at(e.account_id);
    // Two spaces are needed before the amount: account names may contain single spaces, as in
    // "Liabilities:Credit Card", so one space would not end the name.
    out += "  ";
    (e.entry_type == Side::Debit ? e.amount : e.amount.negated()).append_to(out);
    out += '\n';
  }
  out += '\n';
}

}  // namespace

GeneratedBooks generate_books(const GenOptions& options) {
  Rng rng(options.seed);
  GeneratedBooks g;
  g.books = ledger::Books::build_empty("Benchmark Books");
  // Drawn from the seed like the other ids, so the same options give the same books id.
  g.books.id = rng.uuid();

  std::array<Uuid, kAccounts.size()> ids{};
  for (std::size_t i = 0; i < kAccounts.size(); ++i) {
    const AccountPlan& plan = kAccounts[i];
    Account a;
    // ids keeps each id under its table position, which is how the indices in the kind tables find
    // their account later.
    a.id = ids[i] = rng.uuid();
    a.name = std::string(plan.name);
    a.account_type = plan.type;
    a.starting_balance = money(plan.starting_cents);
    // The transactions added below do not change this balance; it stays at the starting amount.
    a.balance = a.starting_balance;
    g.journal_names.emplace(a.id, std::string(plan.journal));
    // The account is moved away here, so its journal name has to be stored before this line.
    g.books.accounts.emplace(a.id, std::move(a));
  }
  g.bank = ids[kBank];

  g.history_start = ymd(2005, 1, 1);
  const Date history_end = ymd(2005 + options.years, 1, 1);  // exclusive
  const std::int64_t span = history_end.days_since_epoch() - g.history_start.days_since_epoch();

  auto& list = g.books.transactions;
  // Also leaves room for every monthly occurrence of the schedules, though none is added here: the
  // default options reserve 10,000 + 20 * 12 * 20 = 14,800 places.
  list.reserve(static_cast<std::size_t>(options.transactions) +
               static_cast<std::size_t>(options.schedules) * 12 * options.years);
  for (std::int64_t i = 0; i < options.transactions; ++i) {
    // Spreads the dates evenly and in ascending order, the last one still before history_end. With
    // 10,000 transactions over 7305 days, number 5000 falls on day 3652 and number 9999 on day
    // 7304. Multiplying first matters, as 7305 / 10000 alone would be 0.
    const Date date = *g.history_start.add_days(i * span / options.transactions);
    std::int64_t roll = rng.below(100);
    std::size_t k = 0;
    // The loop below walks the weights, taking each one off the roll until the rest fits. In the
    // first table a roll of 70 loses 45, then 20, and the remaining 5 is below 8, so the third
    // kind, Salary, is chosen.
    const std::span<const Kind> kinds =
        options.long_descriptions ? std::span<const Kind>(kBusyBankKinds) : kKinds;
    while (roll >= kinds[k].weight) roll -= kinds[k++].weight;
    const Kind& kind = kinds[k];
    const int debit =
        kind.debit < 0 ? kFirstExpense + static_cast<int>(rng.below(kExpenses)) : kind.debit;
    const Decimal amount = money(rng.between(kind.low_cents, kind.high_cents));
    std::string description(kind.description.empty()
                                ? kPayees[static_cast<std::size_t>(rng.below(kPayees.size()))]
                                : kind.description);
    if (options.long_descriptions) {
      // Adds 68 bytes whatever the draw, since the number always has six digits. "Salary" grows to
      // 74 bytes and "Transfer to savings" to 87.
      description += " - invoice " + std::to_string(100000 + rng.below(900000)) +
                     ", paid by standing order from the household account";
    }
    Transaction t;
    t.id = rng.uuid();
    t.status = ledger::TransactionStatus::Recorded;
    // Both entries carry the same date, description and amount on opposite sides, so the
    // transaction balances. Its id must be drawn before them, because each entry stores it.
    t.entries.push_back(make_entry(rng.uuid(), t.id, date, description,
                                   ids[static_cast<std::size_t>(debit)], Side::Debit, amount));
    t.entries.push_back(make_entry(rng.uuid(), t.id, date, description,
                                   ids[static_cast<std::size_t>(kind.credit)], Side::Credit,
                                   amount));
    list.push_back(std::move(t));
  }

  // Monthly schedules from the first day after the history, each on its own day of month
  // (1 to 28, so every month has it), not generated yet.
  g.schedule_start = history_end;
  // The day before the next period would begin: with 20 years, 1 January 2025 plus 240 months,
  // less one day, is 31 December 2044.
  g.schedule_end = *history_end.add_months(12 * options.years)->add_days(-1);
  for (int s = 0; s < options.schedules; ++s) {
    ledger::Schedule schedule;
    schedule.id = rng.uuid();
    // Taken in turn rather than drawn, so names repeat from the 25th schedule on.
    const std::string_view payee = kPayees[static_cast<std::size_t>(s) % kPayees.size()];
    schedule.name = "Monthly " + std::string(payee);
    schedule.period = ledger::ScheduleEnum::Months;
    schedule.frequency = 1;
    schedule.start_date = *history_end.add_days(s % 28);
    const int expense = kFirstExpense + s % kExpenses;
    const Decimal amount = money(rng.between(1000, 150000));
    // The expense is debited and the bank credited with one shared amount, which keeps each
    // occurrence balanced.
    for (const auto& [account, side] :
         {std::pair{expense, Side::Debit}, std::pair{kBank, Side::Credit}}) {
      ledger::ScheduleEntry line;
      line.schedule_id = schedule.id;
      line.description = std::string(payee);
      line.account_id = ids[static_cast<std::size_t>(account)];
      line.entry_type = side;
      line.amount = amount;
      schedule.entries.push_back(std::move(line));
    }
    g.books.scheduler.schedules.push_back(std::move(schedule));
  }
  return g;
}

std::expected<void, std::string> write_journal(const std::filesystem::path& path,
                                               const GeneratedBooks& g) {
  std::string out;
  // Only an estimate to save reallocations; the string still grows when the text is longer.
  out.reserve(g.books.transactions.size() * 120 + 1024);
  // The starting balances, as the opening transaction the day before the history starts.
  append_date(out, *g.history_start.add_days(-1));
  out += " Opening balances\n";
  for (const AccountPlan& plan : kAccounts) {
    if (plan.starting_cents == 0) continue;
    out += "    ";
    out += plan.journal;
    out += "  ";
    money(plan.starting_cents).append_to(out);
    out += '\n';
  }
  // The last posting has no amount, so the reading program works it out as whatever balances the
  // others, here -12700.00 against 2500.00, 10000.00 and 200.00.
  out += "    ";
  out += kAccounts[kOpening].journal;
  out += "\n\n";
  for (const Transaction& t : g.books.transactions) {
    // The heading takes its date and description from the first entry, so a transaction without
    // entries cannot be written.
    if (t.entries.empty()) continue;
    append_date(out, t.entries.front().date);
    out += " * ";
    out += t.entries.front().description;
    out += '\n';
    append_postings(out, g, t.entries);
  }
  return test_support::write_file(path, out);
}

std::expected<void, std::string> write_forecast_rules(const std::filesystem::path& path,
                                                      const GeneratedBooks& g) {
  std::string out;
  for (const ledger::Schedule& s : g.books.scheduler.schedules) {
    const int day = s.start_date.day();
    // Start days run from 1 to 28, so 31 needs no case; 11, 12 and 13 correctly fall through to
    // "th".
    const char* suffix = day == 1 || day == 21   ? "st"
                         : day == 2 || day == 22 ? "nd"
                         : day == 3 || day == 23 ? "rd"
                                                 : "th";
    out += "~ every " + std::to_string(day) + suffix + " day of month from ";
    // All rules can share this date, because the schedules start within the 28 days from it and
    // their first occurrence is the same either way. The two spaces that follow separate the
    // period from the description.
    append_date(out, g.schedule_start);
    out += "  ";
    out += s.entries.front().description;
    out += '\n';
    append_postings(out, g, s.entries);
  }
  return test_support::write_file(path, out);
}

std::expected<void, std::string> write_statement(const std::filesystem::path& path,
                                                 std::int64_t rows, std::uint64_t seed) {
  // Mixing in a constant gives this file a different sequence from the one generate_books draws
  // for the same seed.
  Rng rng(seed ^ 0x5eed5eed5eedull);
  std::string out = "Date,Description,Amount\n";
  out.reserve(static_cast<std::size_t>(rows) * 40 + 64);
  const Date start = ymd(2025, 1, 1);
  char line[128];
  for (std::int64_t i = 0; i < rows; ++i) {
    // Whole division keeps twenty rows on one date: rows 0 to 19 fall on 1 January 2025, rows 20
    // to 39 on the next day.
    const Date d = *start.add_days(i / 20);  // about twenty rows a day
    const bool income = rng.below(10) == 0;
    std::int64_t cents = income ? rng.between(10000, 400000) : -rng.between(100, 25000);
    const std::string_view payee =
        income ? std::string_view("Deposit")
               : kPayees[static_cast<std::size_t>(rng.below(kPayees.size()))];
    // The sign is taken off before the split into units and cents, because both parts of a
    // negative number are negative: -1250 would print as -12.-50 instead of -12.50.
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    // snprintf returns the length the row needs, which is the length written only while it fits
    // the buffer. The longest payee has 14 bytes, so a row stays well under 128. The payee is
    // passed with its length, as a string_view need not end in a null.
    const int n =
        std::snprintf(line, sizeof line, "%02d/%02d/%04d,%.*s,%s%lld.%02lld\n", d.day(), d.month(),
                      d.year(), static_cast<int>(payee.size()), payee.data(), negative ? "-" : "",
                      static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
    out.append(line, static_cast<std::size_t>(n));
  }
  return test_support::write_file(path, out);
}

// Copies field by field, so a field added to Books stays at its default here until it is listed
// too. Account balances come along as they are.
ledger::Books accounts_only(const ledger::Books& books) {
  ledger::Books copy;
  copy.id = books.id;
  copy.name = books.name;
  copy.version = books.version;
  copy.accounts = books.accounts;
  copy.settings = books.settings;
  return copy;
}

// GeneratedBooks keeps only the bank's id, so the groceries account is searched for by name; an
// all-zero id results if there is none. Both entries are for 84.50, dated the first day after the
// history.
Transaction sample_transaction(const GeneratedBooks& g) {
  const Uuid groceries = [&] {
    for (const auto& [id, account] : g.books.accounts)
      if (account.name == "Groceries") return id;
    return Uuid{};
  }();
  const Date date = g.schedule_start;
  Transaction t;
  t.status = ledger::TransactionStatus::Recorded;
  t.entries.push_back(
      make_entry(Uuid{}, Uuid{}, date, "Weekly shop", groceries, Side::Debit, money(8450)));
  t.entries.push_back(
      make_entry(Uuid{}, Uuid{}, date, "Weekly shop", g.bank, Side::Credit, money(8450)));
  return t;
}

}  // namespace bench
