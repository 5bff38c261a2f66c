// Account and transaction commands: results, console lines, the books file after each change.
#include <gtest/gtest.h>

#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// The nil UUID, sent wherever a record has no id of its own yet; the tests expect it to be
// replaced by a fresh one in stored records.
constexpr const char* kNil = "00000000-0000-0000-0000-000000000000";

class AccountTransactionTest : public TempHome {
 protected:
  fs::path books_file() const { return data_dir() / "household.json"; }

  // Parses the file on disk, so the checks see what was saved and not just what a command
  // answered. If parsing fails, the test is marked failed and empty books are returned, which lets
  // the remaining checks run without reading a missing value.
  ledger::Books saved_books() const {
    auto books = ledger::from_json<ledger::Books>(read_file(books_file()));
    EXPECT_TRUE(books.has_value()) << books.error();
    return books.value_or(ledger::Books{});
  }

  // Builds one entry as a command receives it, with a nil transaction_id and a null balance. The
  // arguments are spliced in unescaped, so they must not contain quotes or backslashes.
  static std::string entry(const std::string& id, const std::string& account,
                           const std::string& side, const std::string& amount,
                           const std::string& date = "2024-01-10") {
    return R"({"id":")" + id + R"(","transaction_id":")" + kNil + R"(","date":")" + date +
           R"(","description":"Pay","account_id":")" + account + R"(","entry_type":")" + side +
           R"(","amount":")" + amount + R"(","balance":null})";
  }

  static std::string transaction(const std::string& id, const std::vector<std::string>& entries) {
    std::string list;
    // The comma goes in front of each entry but the first, so entries a and b give a,b with no
    // trailing comma.
    for (const auto& e : entries) list += (list.empty() ? "" : ",") + e;
    return R"({"transaction":{"id":")" + id + R"(","entries":[)" + list +
           R"(],"status":"Recorded","schedule_id":null}})";
  }

  // Asks through the transactions command instead of reading the file, because the running
  // balances checked below are part of that answer.
  std::vector<ledger::Transaction> register_of(const std::string& account) {
    auto list = ledger::from_json<std::vector<ledger::Transaction>>(
        ok("transactions", R"({"accountId":")" + account + R"("})"));
    EXPECT_TRUE(list.has_value());
    return list.value_or(std::vector<ledger::Transaction>{});
  }
};

TEST_F(AccountTransactionTest, Accounts) {
  new_books();
  EXPECT_EQ(ok("accounts"), "[]");

  ok("add_account",
     R"({"account":{"name":"Zebra","account_type":"Asset","starting_balance":"250.75"}})");
  EXPECT_EQ(console(), "Adding account Zebra\n");
  // The amount is a bare JSON number here and a string in the calls around it; both forms are
  // accepted.
  ok("add_account",
     R"({"account":{"name":"Apple","account_type":"Liability","starting_balance":0}})");
  ok("add_account",
     R"({"account":{"name":"Apple","account_type":"Liability","starting_balance":"1"}})");
  auto list = accounts();
  ASSERT_EQ(list.size(), 3u);
  // Zebra would come after both Apples by name alone, so its first place shows that type decides
  // before name.
  EXPECT_EQ(list[0].name, "Zebra");  // Asset before Liability
  EXPECT_EQ(list[0].balance.to_string(), "0");
  EXPECT_EQ(list[0].starting_balance.to_string(), "250.75");
  EXPECT_NE(list[1].id, list[2].id);  // same name, two accounts
  EXPECT_EQ(saved_books().accounts.size(), 3u);

  // Replacing keeps every received field, balance included; an unknown id adds.
  ledger::Account zebra = list[0];
  // Nothing has been booked, so 12.30 is not a balance the books could have worked out. Finding it
  // in the file shows that the received value was stored as it stood.
  zebra.balance = *ledger::Decimal::parse("12.30");
  zebra.name = "Zebra bank";
  ok("update_account", R"({"account":)" + ledger::to_json(zebra) + "}");
  // Several commands have run since the console was last checked, yet the exact match expects a
  // single line: console() gives the output of the latest command alone.
  EXPECT_EQ(console(), "Updating account Zebra bank\n");
  EXPECT_EQ(saved_books().accounts.at(zebra.id), zebra);
  ledger::Account fresh{ledger::Uuid::new_v4(), "Fresh", ledger::AccountType::Equity, {}, {}};
  ok("update_account", R"({"account":)" + ledger::to_json(fresh) + "}");
  // Three accounts were there and the unknown id made a fourth, so updating also inserts.
  EXPECT_EQ(accounts().size(), 4u);

  // Deleting looks only at the id.
  fresh.name = "Another name";
  ok("delete_account", R"({"account":)" + ledger::to_json(fresh) + "}");
  EXPECT_EQ(console(), "Deleting account Another name\n");
  EXPECT_EQ(saved_books().accounts.size(), 3u);
  // The same id a second time: the first deletion removed it, so this one is refused, and the
  // message is both answered and printed after the command's own line.
  const std::string missing =
      fails("delete_account", R"({"account":)" + ledger::to_json(fresh) + "}");
  EXPECT_EQ(missing, "Account " + fresh.id.to_string() + " not found.");
  EXPECT_EQ(console(), "Deleting account Another name\n" + missing + "\n");
}

TEST_F(AccountTransactionTest, TransactionsAndRegisters) {
  new_books();
  const std::string bank = add_account("Bank", "Asset", "100").id.to_string();
  const std::string income = add_account("Income", "Revenue").id.to_string();

  // Placeholder ids, and an id already used elsewhere: every record gets a fresh one.
  ok("add_transaction", transaction(kNil, {entry(kNil, bank, "Debit", "50.00"),
                                           entry(income, income, "Credit", "50.00")}));
  // The printed transaction still shows the nil ids, so the line describes what was received,
  // before fresh ids are given out.
  EXPECT_TRUE(console().starts_with("Adding transaction Transaction { id: " + std::string(kNil) +
                                    ", entries: [Entry { id: " + kNil));
  // Added second but dated five days earlier than the first, so storage order and date order
  // differ for the register check below.
  ok("add_transaction", transaction(kNil, {entry(kNil, bank, "Credit", "20", "2024-01-05"),
                                           entry(kNil, income, "Debit", "20", "2024-01-05")}));
  const auto stored = saved_books().transactions;
  ASSERT_EQ(stored.size(), 2u);
  // Each entry must point at the new id of its own transaction. The income account's id was sent
  // as an entry id above, and it must not survive as one.
  for (const auto& t : stored) {
    EXPECT_FALSE(t.id.is_nil());
    for (const auto& e : t.entries) {
      EXPECT_EQ(e.transaction_id, t.id);
      EXPECT_NE(e.id.to_string(), income);
      EXPECT_FALSE(e.id.is_nil());
    }
  }
  EXPECT_NE(stored[0].entries[0].id, stored[0].entries[1].id);

  // The register: date order, running balances from the starting balance.
  auto bank_register = register_of(bank);
  EXPECT_EQ(console(), "Fetching transactions for " + bank + "\n");
  ASSERT_EQ(bank_register.size(), 2u);
  // The transaction stored second comes first, being dated 5 January against 10 January.
  EXPECT_EQ(bank_register[0].id, stored[1].id);
  // The account starts at 100 and the credit of 20 leaves 80; the debit of 50.00 then gives
  // 130.00. The second text has two decimals because the sum keeps the finer scale of its
  // operands.
  EXPECT_EQ(bank_register[0].entries[0].balance->to_string(), "80");
  EXPECT_EQ(bank_register[1].entries[0].balance->to_string(), "130.00");
  const std::string entries = ok("entries", R"({"accountId":")" + bank + R"("})");
  EXPECT_NE(entries.find(R"("balance":"80")"), std::string::npos);

  // The single transaction must match the saved record's JSON character for character.
  const std::string one =
      ok("transaction", R"({"transactionId":")" + stored[0].id.to_string() + R"("})");
  EXPECT_EQ(one, ledger::to_json(stored[0]));

  // Replacing: a new placeholder entry joins, the stored entry keeps its ids.
  ledger::Transaction changed = stored[0];
  // The list sent replaces the old one: the bank entry returns with a new amount, the old income
  // entry is left out and a new one takes its place, so the count stays at two. Debit 45.00
  // against credit 5.00 is accepted here, so the two sides need not agree.
  changed.entries[0].amount = *ledger::Decimal::parse("45.00");
  ok("update_transaction",
     transaction(changed.id.to_string(),
                 {ledger::to_json(changed.entries[0]), entry(kNil, income, "Credit", "5.00")}));
  const auto updated = saved_books().transactions[0];
  ASSERT_EQ(updated.entries.size(), 2u);
  EXPECT_EQ(updated.entries[0], changed.entries[0]);
  EXPECT_FALSE(updated.entries[1].id.is_nil());
  // The new entry was sent with a nil transaction_id and takes the id of the transaction it joins.
  EXPECT_EQ(updated.entries[1].transaction_id, changed.id);

  // Deleting.
  const std::string gone = stored[1].id.to_string();
  ok("delete_transaction", R"({"id":")" + gone + R"("})");
  EXPECT_EQ(console_lines().front(), "Deleting transaction " + gone);
  EXPECT_EQ(saved_books().transactions.size(), 1u);
  EXPECT_EQ(fails("delete_transaction", R"({"id":")" + gone + R"("})"),
            "Transaction " + gone + " not found.");
  EXPECT_EQ(console(), "Deleting transaction " + gone + "\nTransaction " + gone + " not found.\n");
}

TEST_F(AccountTransactionTest, FailuresPrintedOrNotAndNothingSaved) {
  new_books();
  const std::string bank = add_account("Bank", "Asset").id.to_string();
  // A single entry is accepted while double entry is not required; the last part of this test
  // turns that on. This transaction is also what keeps the bank account from being deleted in the
  // table below.
  ok("add_transaction", transaction(kNil, {entry(kNil, bank, "Debit", "1")}));
  const std::string before = read_file(books_file());

  // Not found: answered, not printed.
  const std::string unknown = "6f9619ff-8b86-4011-b42d-00c04fc964ff";
  EXPECT_EQ(fails("transaction", R"({"transactionId":")" + unknown + R"("})"),
            "Transaction " + unknown + " not found");
  // Just the command's own line is printed; the message reaches the caller alone. The cases in the
  // table below print theirs as well.
  EXPECT_EQ(console(), "Fetching transaction " + unknown + "\n");

  struct Case {
    const char* command;
    std::string args;
    std::string message;
  };
  // The messages are compared whole, so their small differences count: a colon before the id when
  // adding a transaction, none when listing, and no id at all when updating.
  const Case cases[] = {
      {"entries", R"({"accountId":")" + unknown + R"("})", "Account not found for id " + unknown},
      {"transactions", R"({"accountId":")" + unknown + R"("})",
       "Account not found for id " + unknown},
      {"add_transaction", transaction(kNil, {entry(kNil, unknown, "Debit", "1")}),
       "Account not found for id: " + unknown},
      {"update_transaction", transaction(unknown, {entry(kNil, bank, "Debit", "1")}),
       "Transaction not found"},
      {"delete_account",
       R"({"account":{"id":")" + bank +
           R"(","name":"Bank","account_type":"Asset","balance":"0","starting_balance":"0"}})",
       "Account " + bank + " can not be deleted as it has transactions."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(fails(c.command, c.args), c.message);
    const auto lines = console_lines();
    // Asserted rather than expected, because the next check reads the second line. Exactly two
    // lines means the command's own line and then its failure.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.message);
  }

  // Double entry required: a one-entry transaction is refused, the file stays as it was
  // (apart from the settings change itself).
  ok("update_settings", R"({"settings":{"require_double_entry":true}})");
  EXPECT_EQ(console(), "Updating settings: Settings { require_double_entry: true }\n");
  // Taken again because saving the setting changed the file; the earlier text could no longer show
  // that the refused transaction left it alone.
  const std::string with_setting = read_file(books_file());
  EXPECT_NE(with_setting, before);
  const std::string refused =
      "A transaction needs at least two entries (double entry required is on).";
  EXPECT_EQ(fails("add_transaction", transaction(kNil, {entry(kNil, bank, "Debit", "2")})),
            refused);
  EXPECT_EQ(console_lines().back(), refused);
  EXPECT_EQ(read_file(books_file()), with_setting);
  // The register is answered by a command, so this shows that the refused transaction is missing
  // from the books in use as well as from the file.
  EXPECT_EQ(register_of(bank).size(), 1u);
}

}  // namespace
}  // namespace quorvale::testing
