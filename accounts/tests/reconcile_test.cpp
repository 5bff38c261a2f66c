// Cleared and reconciled marks: how they are kept in the books file, who may change them, and
// reconciling an account against a statement's closing balance.
#include "ledger/reconcile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "ledger/json.hpp"
#include "ledger/register_window.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

// Stops inside the object of account 1, before its closing brace, so that further account members
// can be added after `starting_balance`.
constexpr std::string_view kHead =
    R"({"id":"00000000-0000-0000-0000-000000000009","name":"Home","version":"0.0.3",)"
    R"("accounts":{"00000000-0000-0000-0000-000000000001":{"id":"00000000-0000-0000-0000-000000000001",)"
    R"("name":"Bank","account_type":"Asset","balance":"0","starting_balance":"100.00")";
// Begins by closing the account and the accounts map, and stops inside the only entry, after
// `balance`, where further entry members can be added.
constexpr std::string_view kMiddle =
    R"(}},"scheduler":{"schedules":[],"end_date":"null"},"transactions":[)"
    R"({"id":"00000000-0000-0000-0000-000000000003","entries":[{"id":)"
    R"("00000000-0000-0000-0000-000000000002","transaction_id":"00000000-0000-0000-0000-000000000003",)"
    R"("date":"2026-02-05","description":"Corner bakery","account_id":)"
    R"("00000000-0000-0000-0000-000000000001","entry_type":"Credit","amount":"4.20",)"
    R"("balance":null)";
// Closes the entry, its transaction and the document. Double entry is off, which lets the single
// credit of 4.20 stand without a debit.
constexpr std::string_view kTail =
    R"(}],"status":"Recorded","schedule_id":null}],"settings":{"require_double_entry":false}})";

// Both arguments are spliced into open JSON objects, so each must be empty or start with a comma,
// as in `,"mark":"Cleared"`. With both empty the result is the text of books that were never
// reconciled.
std::string books_text(std::string_view account_members, std::string_view entry_members) {
  return std::string(kHead) + std::string(account_members) + std::string(kMiddle) +
         std::string(entry_members) + std::string(kTail);
}

// Absent members have to load as `Uncleared` and empty optionals, and saving must not write those
// defaults out; otherwise old files would change on their first save.
TEST(MarksInTheBooksFile, NeverReconciledBooksKeepTheirExactBytes) {
  const std::string plain = books_text("", "");
  const auto books = from_json<Books>(plain);
  ASSERT_TRUE(books.has_value()) << books.error();
  const Entry& entry = books->transactions.front().entries.front();
  EXPECT_EQ(entry.mark, EntryMark::Uncleared);
  // The optionals are tested for presence, not for their value, so a stored amount of zero would
  // fail here too.
  EXPECT_FALSE(entry.reconciled_on || entry.reconciled_amount);
  const Account& bank = books->accounts.at(id(1));
  EXPECT_FALSE(bank.reconciled_date || bank.reconciled_balance || bank.statement_date ||
               bank.statement_balance);
  EXPECT_EQ(to_json(*books), plain);
}

// Every case is checked in both directions: the members survive a load and a write unchanged, and
// once they are taken away the text is that of plain books again. The balance `95.8` also shows
// that a decimal keeps the digits it was written with and is not padded to `95.80`.
TEST(MarksInTheBooksFile, EachMemberRoundTripsAndLeavesNoTraceOnceGone) {
  const struct {
    const char* what;
    std::string_view account_members;
    std::string_view entry_members;
  } cases[] = {
      {"cleared", "", R"(,"mark":"Cleared")"},
      {"reconciled", R"(,"reconciled_date":"2026-02-28","reconciled_balance":"95.80")",
       R"(,"mark":"Reconciled","reconciled_on":"2026-02-28","reconciled_amount":"-4.20")"},
      {"a statement's closing balance",
       R"(,"statement_date":"2026-02-27","statement_balance":"95.8")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = books_text(c.account_members, c.entry_members);
    auto books = from_json<Books>(text);
    ASSERT_TRUE(books.has_value()) << books.error();
    EXPECT_EQ(to_json(*books), text);
    Entry& entry = books->transactions.front().entries.front();
    entry.mark = EntryMark::Uncleared;
    entry.reconciled_on.reset();
    entry.reconciled_amount.reset();
    // Takes the whole account from freshly parsed plain books instead of emptying its four
    // optionals one by one. The account is copied before the temporary books go away at the end of
    // the statement.
    books->accounts.at(id(1)) = from_json<Books>(books_text("", ""))->accounts.at(id(1));
    EXPECT_EQ(to_json(*books), books_text("", ""));
  }
}

// A mark the reader does not know fails the whole load, and the error quotes it; it is not quietly
// read as uncleared.
TEST(MarksInTheBooksFile, AnUnknownMarkIsRefusedByName) {
  const auto books = from_json<Books>(books_text("", R"(,"mark":"Pending")"));
  ASSERT_FALSE(books.has_value());
  EXPECT_NE(books.error().find("unknown variant `Pending`"), std::string::npos) << books.error();
}

// Bank (an asset, 100.00 to start) and Food; a card (a liability) for the other side of a sign.
class ReconcileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    books = Books::build_empty("Home");
    add_account(books, account(1, "Bank", AccountType::Asset, "100.00"));
    add_account(books, account(2, "Food", AccountType::Expense));
    add_account(books, account(3, "Card", AccountType::Liability, "0"));
  }

  // Money between the bank and food: positive into the bank. Returns the bank's entry id.
  Uuid bank_line(std::uint8_t n, std::string_view money, std::string_view date,
                 EntryMark mark = EntryMark::Uncleared) {
    // An entry's amount is written without a sign and its side carries the direction. For `-4.20`
    // the bank is credited 4.20 and food debited 4.20; for `10.00` the bank is debited and food
    // credited.
    const Decimal value = amount(money);
    const Side bank_side = value.is_negative() ? Side::Credit : Side::Debit;
    Entry bank = entry(1, bank_side, value.abs().to_string(), date, "Line " + std::to_string(n));
    bank.mark = mark;
    Entry food = entry(2, opposite(bank_side), value.abs().to_string(), date);
    // The transaction stores copies of both entries, but the id stays the same, so the returned id
    // finds the stored bank entry through `stored`.
    const Uuid bank_id = bank.id;
    // `EXPECT_TRUE` is used because the `ASSERT` macros return without a value and cannot stand in
    // a function that returns an id.
    EXPECT_TRUE(add_transaction(books, transaction(n, {bank, food})).has_value());
    return bank_id;
  }

  // Looks the entry up afresh on each call and returns a reference into `books`, so a change made
  // through it is a change to the books. Don't hold the reference across a call that adds or
  // removes transactions or entries.
  Entry& stored(const Uuid& entry_id) {
    for (Transaction& t : books.transactions) {
      for (Entry& e : t.entries) {
        if (e.id == entry_id) return e;
      }
    }
    // A reference has to be returned even when nothing matches, so the failure is recorded first
    // and the first entry stands in.
    ADD_FAILURE() << "no entry " << entry_id.to_string();
    return books.transactions.front().entries.front();
  }

  // Asks about account 1, the bank; tests about another account build their `ReconcileQuery`
  // themselves.
  ReconcileQuery query(std::string_view date, std::string_view closing,
                       std::vector<Uuid> ticked) const {
    return ReconcileQuery{id(1), day(date), amount(closing), std::move(ticked)};
  }

  Books books;
};

// The cases share one set of books and run in order: the line is cleared, cleared again without
// complaint, then uncleared, and the refused fourth case must leave it uncleared. Moving a case
// changes what the later ones start from.
TEST_F(ReconcileTest, TheClearedMarkTogglesButAReconciledOneStays) {
  const Uuid line = bank_line(10, "-4.20", "2026-02-05");
  const Uuid done = bank_line(11, "-1.00", "2026-02-06", EntryMark::Cleared);
  // 100.00 less the ticked 1.00 is 99.00, so this finishes. The line of -4.20 is not ticked and
  // stays open for the cases below.
  ASSERT_TRUE(reconcile(books, query("2026-02-06", "99.00", {done})).has_value());
  const struct {
    const char* what;
    Uuid entry;
    EntryMark mark;
    std::string refusal;  // empty: accepted
    EntryMark after;
  } cases[] = {
      {"cleared", line, EntryMark::Cleared, "", EntryMark::Cleared},
      {"cleared again", line, EntryMark::Cleared, "", EntryMark::Cleared},
      {"uncleared", line, EntryMark::Uncleared, "", EntryMark::Uncleared},
      {"reconciled by hand", line, EntryMark::Reconciled,
       "Only a reconciliation marks an entry reconciled", EntryMark::Uncleared},
      {"a reconciled one uncleared", done, EntryMark::Uncleared,
       "Entry " + done.to_string() + " is reconciled; only a reconciliation changes it",
       EntryMark::Reconciled},
      {"an unknown entry", id(99), EntryMark::Cleared, "Entry " + id(99).to_string() + " not found",
       EntryMark::Uncleared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Books before = books;
    const auto marked = set_entry_mark(books, c.entry, c.mark);
    if (c.refusal.empty()) {
      ASSERT_TRUE(marked.has_value()) << marked.error().error;
    } else {
      ASSERT_FALSE(marked.has_value());
      EXPECT_EQ(marked.error().error, c.refusal);
      // A refusal must leave the books exactly as they were, not just the entry in question.
      EXPECT_EQ(books, before);
    }
    // The unknown id has no stored entry, and looking it up would itself record a failure.
    if (c.entry != id(99)) {
      EXPECT_EQ(stored(c.entry).mark, c.after);
    }
  }
}

// Marks belong to the books, not to the caller: an edit can neither remove a reconciliation nor
// bring one in. Moving an entry to another account is the edit here that does clear its mark.
TEST_F(ReconcileTest, EditsKeepTheStoredMarksWhateverTheySend) {
  const Uuid done = bank_line(10, "-4.20", "2026-02-05", EntryMark::Cleared);
  ASSERT_TRUE(reconcile(books, query("2026-02-28", "95.80", {done})).has_value());

  // The editor sends what it shows, without marks, and a new amount.
  Transaction edit = books.transactions.front();
  for (Entry& e : edit.entries) {
    e.mark = EntryMark::Uncleared;
    e.reconciled_on.reset();
    e.reconciled_amount.reset();
    // Both entries get the new amount, so the two sides still balance.
    e.amount = amount("5.00");
  }
  ASSERT_TRUE(update_transaction(books, edit).has_value());
  EXPECT_EQ(stored(done).mark, EntryMark::Reconciled);
  EXPECT_EQ(stored(done).reconciled_on, day("2026-02-28"));
  // The amount from the statement stays at -4.20 although the entry now says 5.00. A later preview
  // needs this old figure to show what changed since the reconciliation.
  EXPECT_EQ(stored(done).reconciled_amount, amount("-4.20"));

  // A caller cannot forge a reconciliation on a new entry, nor on a new transaction.
  Entry forged = entry(1, Side::Debit, "1.00", "2026-03-01");
  forged.mark = EntryMark::Reconciled;
  forged.reconciled_on = day("2026-03-01");
  forged.reconciled_amount = amount("1.00");
  edit = books.transactions.front();
  edit.entries.push_back(forged);
  ASSERT_TRUE(update_transaction(books, edit).has_value());
  const Entry& added = books.transactions.front().entries.back();
  // The claimed reconciliation is lowered to `Cleared` and its date and amount are dropped.
  // `added` points into the books, so it is read before the next `add_transaction`, which may move
  // the transactions in memory.
  EXPECT_EQ(added.mark, EntryMark::Cleared);
  EXPECT_FALSE(added.reconciled_on || added.reconciled_amount);
  ASSERT_TRUE(add_transaction(books, transaction(20, {forged})).has_value());
  EXPECT_EQ(books.transactions.back().entries.front().mark, EntryMark::Cleared);
  EXPECT_FALSE(books.transactions.back().entries.front().reconciled_amount);

  // Moved to another account, the entry is that account's unconfirmed line.
  edit = books.transactions.front();
  // The front entry is the bank's reconciled one. Its mark was confirmed against the bank's
  // statement and says nothing about the card's, so it must not move along.
  edit.entries.front().account_id = id(3);
  ASSERT_TRUE(update_transaction(books, edit).has_value());
  EXPECT_EQ(books.transactions.front().entries.front().mark, EntryMark::Uncleared);
  EXPECT_FALSE(books.transactions.front().entries.front().reconciled_on);
}

// The cleared balance is the opening balance plus the effects of the ticked entries, and the
// difference is the closing balance less that. With all three ticked: 100.00 + 1250.00 - 61.04 -
// 0.96 = 1288.00, a difference of zero against a closing balance of 1288.00.
TEST_F(ReconcileTest, TheDifferenceFollowsTheTicksAndOnlyZeroFinishes) {
  const Uuid pay = bank_line(10, "1250.00", "2026-01-31", EntryMark::Cleared);
  const Uuid shop = bank_line(11, "-61.04", "2026-02-03");
  const Uuid fee = bank_line(12, "-0.96", "2026-02-27", EntryMark::Cleared);
  const Uuid later = bank_line(13, "-30.00", "2026-03-02");  // after the statement
  const struct {
    const char* what;
    // Ticks count, stored marks do not: with nothing ticked the cleared balance is 100.00 although
    // two lines are marked cleared. A repeated tick counts once. Leaving out the shop gives
    // 1349.04, and 1288.00 - 1349.04 = -61.04, the missing line itself.
    std::vector<Uuid> ticked;
    std::string_view closing;
    std::string_view cleared;
    std::string_view difference;
  } cases[] = {
      {"nothing ticked", {}, "1288.00", "100.00", "1188.00"},
      {"all three", {pay, shop, fee}, "1288.00", "1288.00", "0.00"},
      {"the same tick twice", {pay, shop, shop, fee}, "1288.00", "1288.00", "0.00"},
      {"one missing", {pay, fee}, "1288.00", "1349.04", "-61.04"},
      {"a wrong closing balance", {pay, shop, fee}, "1288.10", "1288.00", "0.10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto summary = reconcile_preview(books, query("2026-02-28", c.closing, c.ticked));
    ASSERT_TRUE(summary.has_value()) << summary.error().error;
    // Nothing has been reconciled yet, so the opening balance is the account's starting balance
    // and there is no earlier closing balance for it to disagree with.
    EXPECT_EQ(summary->opening, amount("100.00"));
    EXPECT_TRUE(summary->opening_agrees);
    // Fatal on a wrong count, because the next lines index into the candidates.
    ASSERT_EQ(summary->candidates.size(), 3u);  // not the line after the statement date
    EXPECT_EQ(summary->candidates[0].entry.id, pay);
    EXPECT_EQ(summary->candidates[1].effect, amount("-61.04"));
    EXPECT_EQ(summary->cleared_balance, amount(c.cleared));
    EXPECT_EQ(summary->difference, amount(c.difference));
    const Books before = books;
    const auto finished = reconcile(books, query("2026-02-28", c.closing, c.ticked));
    // The preview decides what to expect from finishing, so the two calls must agree on the same
    // query. Even a difference of 0.10 is refused, with the books untouched.
    if (!summary->difference.is_zero()) {
      ASSERT_FALSE(finished.has_value());
      EXPECT_EQ(finished.error().error, "The difference is " + summary->difference.to_string() +
                                            "; a reconciliation finishes at a difference of zero");
      EXPECT_EQ(books, before);
    } else {
      ASSERT_TRUE(finished.has_value()) << finished.error().error;
      // Without this the three lines would stay reconciled, and the next case could no longer tick
      // them.
      books = before;  // the next case starts from the same books
    }
  }
  ASSERT_TRUE(reconcile(books, query("2026-02-28", "1288.00", {pay, shop, fee})).has_value());
  for (const Uuid& done : {pay, shop, fee}) {
    EXPECT_EQ(stored(done).mark, EntryMark::Reconciled);
    EXPECT_EQ(stored(done).reconciled_on, day("2026-02-28"));
  }
  EXPECT_EQ(stored(shop).reconciled_amount, amount("-61.04"));
  EXPECT_EQ(stored(later).mark, EntryMark::Uncleared);
  EXPECT_EQ(books.accounts.at(id(1)).reconciled_date, day("2026-02-28"));
  // The account keeps the statement's date and closing balance; the preview that follows compares
  // its own opening balance with them.
  EXPECT_EQ(books.accounts.at(id(1)).reconciled_balance, amount("1288.00"));
  // The next statement starts where this one ended, with only the later line to confirm.
  const auto next = reconcile_preview(books, query("2026-03-31", "1258.00", {later}));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->opening, amount("1288.00"));
  EXPECT_TRUE(next->opening_agrees);
  EXPECT_TRUE(next->changed.empty());
  // The reconciled lines are part of the opening balance now and are no longer offered. The later
  // line brings 1288.00 down to the closing 1258.00.
  ASSERT_EQ(next->candidates.size(), 1u);
  EXPECT_TRUE(next->difference.is_zero());
}

// The same side has the opposite sign on the two kinds of account: a credit lowers the bank, an
// asset, but raises what is owed on the card. The credit of 40.00 therefore has an effect of
// +40.00 and meets the closing balance from a start of zero.
TEST_F(ReconcileTest, ALiabilityGrowsOnTheCreditSide) {
  Entry charge = entry(3, Side::Credit, "40.00", "2026-02-10");
  Entry food = entry(2, Side::Debit, "40.00", "2026-02-10");
  ASSERT_TRUE(add_transaction(books, transaction(30, {charge, food})).has_value());
  const auto summary = reconcile_preview(
      books, ReconcileQuery{id(3), day("2026-02-28"), amount("40.00"), {charge.id}});
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->candidates.front().effect, amount("40.00"));
  EXPECT_TRUE(summary->difference.is_zero());
}

// Preview and finish have to refuse the same queries, and neither may touch the books. A tick that
// does not qualify is an error naming the entry, not something to skip.
TEST_F(ReconcileTest, RefusesTicksThatAreNotCandidatesAndDatesBeforeTheLastReconciliation) {
  const Uuid done = bank_line(10, "-4.20", "2026-02-05", EntryMark::Cleared);
  const Uuid late = bank_line(11, "-1.00", "2026-03-05");
  ASSERT_TRUE(reconcile(books, query("2026-02-28", "95.80", {done})).has_value());
  Entry card = entry(3, Side::Credit, "9.00", "2026-03-01");
  // A single entry is accepted as a transaction because these books do not enforce double entry.
  ASSERT_TRUE(add_transaction(books, transaction(12, {card})).has_value());
  // Shared by the three tick cases, which is why they all use the statement date 2026-03-01 that
  // is written into it. The late line's closing balance of 94.80 is 95.80 - 1.00, so its amounts
  // would agree and the date alone rules it out.
  const std::string not_candidate =
      " cannot be reconciled on 2026-03-01: it is not an uncleared or cleared entry of the "
      "account dated by then";
  const struct {
    const char* what;
    ReconcileQuery query;
    std::string refusal;
  } cases[] = {
      {"already reconciled", query("2026-03-01", "95.80", {done}),
       "Entry " + done.to_string() + not_candidate},
      {"after the statement date", query("2026-03-01", "94.80", {late}),
       "Entry " + late.to_string() + not_candidate},
      {"another account's entry", query("2026-03-01", "95.80", {card.id}),
       "Entry " + card.id.to_string() + not_candidate},
      {"before the last reconciliation", query("2026-02-27", "95.80", {}),
       "The statement date 2026-02-27 is before the last reconciliation, on 2026-02-28"},
      {"an unknown account", ReconcileQuery{id(77), day("2026-03-01"), amount("0"), {}},
       "Account not found for id " + id(77).to_string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Books before = books;
    const auto preview = reconcile_preview(books, c.query);
    ASSERT_FALSE(preview.has_value());
    EXPECT_EQ(preview.error().error, c.refusal);
    const auto finished = reconcile(books, c.query);
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(books, before);
  }
}

// Two changes are made behind a finished reconciliation: an edited entry, which can still be
// named, and a deleted one, which is left as a sum nobody can point to. Finishing the next
// reconciliation accepts both.
TEST_F(ReconcileTest, ALaterReconciliationShowsWhatChangedSinceAndFinishingSettlesIt) {
  const Uuid bakery = bank_line(10, "-4.20", "2026-02-05", EntryMark::Cleared);
  const Uuid market = bank_line(11, "-20.00", "2026-02-06", EntryMark::Cleared);
  const Uuid rent = bank_line(12, "-50.00", "2026-02-07", EntryMark::Cleared);
  // 100.00 - 4.20 - 20.00 - 50.00 = 25.80.
  ASSERT_TRUE(reconcile(books, query("2026-02-28", "25.80", {bakery, market, rent})).has_value());

  // The bakery's amount is changed, and the rent deleted.
  Transaction edit = books.transactions[0];
  for (Entry& e : edit.entries) e.amount = amount("4.50");
  ASSERT_TRUE(update_transaction(books, edit).has_value());
  // `bank_line` uses its number as the transaction id, so id 12 is the rent with both its entries.
  ASSERT_TRUE(delete_transaction(books, id(12)).has_value());

  const auto summary = reconcile_preview(books, query("2026-03-31", "75.50", {}));
  ASSERT_TRUE(summary.has_value()) << summary.error().error;
  EXPECT_EQ(summary->last_date, day("2026-02-28"));
  EXPECT_EQ(summary->last_balance, amount("25.80"));
  EXPECT_EQ(summary->opening, amount("75.50"));  // 100.00 - 4.50 - 20.00
  // The books now open at 75.50 where the last statement closed at 25.80.
  EXPECT_FALSE(summary->opening_agrees);
  ASSERT_EQ(summary->changed.size(), 1u);
  EXPECT_EQ(summary->changed[0].entry.id, bakery);
  EXPECT_EQ(summary->changed[0].was, amount("-4.20"));
  EXPECT_EQ(summary->changed[0].now, amount("-4.50"));
  // With the amounts as they were reconciled, the remaining entries give 100.00 - 4.20 - 20.00 =
  // 75.80. The last closing balance was 25.80, and 25.80 - 75.80 = -50.00 is the effect of the
  // entry that is gone.
  EXPECT_EQ(summary->unexplained, amount("-50.00"));  // the deleted rent
  EXPECT_TRUE(summary->difference.is_zero());

  // The bank agrees with the books as they are now: finishing takes them as reconciled.
  ASSERT_TRUE(reconcile(books, query("2026-03-31", "75.50", {})).has_value());
  const auto after = reconcile_preview(books, query("2026-04-30", "75.50", {}));
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->opening_agrees);
  EXPECT_TRUE(after->changed.empty());
  EXPECT_TRUE(after->unexplained.is_zero());
  EXPECT_EQ(stored(bakery).reconciled_on, day("2026-02-28"));  // still the first statement's
  // Finishing updates the confirmed amount of an entry reconciled earlier but leaves its date
  // alone. With -4.50 stored, the next preview has no change left to report.
  EXPECT_EQ(stored(bakery).reconciled_amount, amount("-4.50"));
  EXPECT_EQ(stored(market).reconciled_amount, amount("-20.00"));
}

// Each row shows the balance of the cleared lines up to it, starting from 100.00: 110.00 after
// +10.00, the same after the uncleared -3.00, 107.50 after -2.50, and the same after the uncleared
// 7.00.
TEST_F(ReconcileTest, RegisterRowsCarryTheRunningClearedBalance) {
  bank_line(10, "10.00", "2026-02-01", EntryMark::Cleared);
  bank_line(11, "-3.00", "2026-02-02");
  bank_line(12, "-2.50", "2026-02-03", EntryMark::Cleared);
  bank_line(13, "7.00", "2026-02-04");
  const std::vector<Decimal> expected{amount("110.00"), amount("110.00"), amount("107.50"),
                                      amount("107.50")};
  const struct {
    const char* what;
    std::size_t start;
    std::string search;
    // The answer must not depend on how the index is spaced: 256 is more than the four rows, 1 is
    // the closest spacing, and with 2 the start at row 3 is not a multiple of it.
    std::size_t stride;
  } cases[] = {
      {"whole", 0, "", 256},
      {"from row 2 through a small index", 2, "", 1},
      {"from row 3, indexed every two rows", 3, "", 2},
      {"searched", 0, "line", 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterQuery query;
    query.account_id = id(1);
    query.start = c.start;
    // More than the account has rows, so the window ends with the last row.
    query.count = 10;
    query.search = c.search;
    const auto index = index_register(books, id(1), c.stride);
    ASSERT_TRUE(index.has_value());
    const auto window = register_window(books, query, *index);
    ASSERT_TRUE(window.has_value()) << window.error().error;
    ASSERT_EQ(window->cleared_balances.size(), window->rows.size());
    // A window that starts at row 2 must begin at 107.50, with the cleared lines before it counted
    // in. The search `line` matches the description of every bank line despite its small letter,
    // so that case expects all four balances. The comparison also fails on a different number of
    // rows.
    EXPECT_TRUE(std::ranges::equal(window->cleared_balances, std::span(expected).subspan(c.start)));
  }
}

}  // namespace
}  // namespace ledger
