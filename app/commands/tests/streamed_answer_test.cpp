// Answers written in pieces: every door gets exactly the bytes the whole answer had, for small
// answers and for a register large enough to span many pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "commands/streamed_json.hpp"
#include "ledger/books.hpp"
#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class StreamedAnswerTest : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    start();
    ok("new_file", R"({"name":"Large"})");
    bank_ = add_account("Bank", "Asset", "100.00");
    food_ = add_account("Food & caf\u00e9", "Expense");
    // Enough transactions for many pieces; descriptions with escapes and text outside ASCII,
    // dates out of order so the register sorts.
    ledger::Books& books = repo().books;
    for (int i = 0; i < 6000; ++i) {
      char date[11];
      std::snprintf(date, sizeof date, "20%02d-%02d-%02d", 20 + (i * 7) % 5, 1 + i % 12,
                    1 + (i * 13) % 28);
      const auto day = ledger::Date::parse_iso(date).value();
      const auto amount = ledger::Decimal::parse(std::to_string(i % 97) + ".25").value();
      const std::string description =
          "Market \"stall\" " + std::to_string(i) + " caf\u00e9\t\u20ac";
      ledger::Transaction t{
          ledger::Uuid::new_v4(), {}, ledger::TransactionStatus::Recorded, {}, {}};
      for (const auto& [account, side] :
           {std::pair{food_.id, ledger::Side::Debit}, std::pair{bank_.id, ledger::Side::Credit}}) {
        t.entries.push_back(
            {ledger::Uuid::new_v4(), t.id, day, description, account, side, amount, {}});
      }
      ASSERT_TRUE(ledger::add_transaction(books, std::move(t)).has_value());
    }
  }

  // The answer as the doors receive it: its pieces, in order.
  std::vector<std::string> pieces(std::string_view command, std::string_view args) {
    CommandAnswer answer = dispatch_answer(state(), command, args);
    EXPECT_TRUE(answer.has_value()) << command;
    std::vector<std::string> out;
    if (answer) answer->write_to([&](std::string_view piece) { out.emplace_back(piece); });
    return out;
  }

  ledger::Account bank_;
  ledger::Account food_;
};

std::string joined(const std::vector<std::string>& pieces) {
  std::string out;
  for (const auto& piece : pieces) out += piece;
  return out;
}

TEST_F(StreamedAnswerTest, PiecesMakeUpTheWholeAnswer) {
  const ledger::Books& books = repo().books;
  const std::string bank_args = R"({"accountId":")" + bank_.id.to_string() + R"("})";
  const std::string food_args = R"({"accountId":")" + food_.id.to_string() + R"("})";
  const struct {
    std::string command;
    std::string args;
    std::string whole;  // the answer as one string was before it was written in pieces
    bool many_pieces;
  } cases[] = {
      {"transactions", bank_args,
       ledger::to_json(ledger::account_transactions(books, bank_.id).value()), true},
      {"transactions", food_args,
       ledger::to_json(ledger::account_transactions(books, food_.id).value()), true},
      {"entries", bank_args, ledger::to_json(ledger::account_entries(books, bank_.id).value()),
       true},
      {"accounts", "{}", ledger::to_json(ledger::accounts(books)), false},
      {"settings", "{}", ledger::to_json(books.settings), false},
      {"about", "{}", ok("about"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    const auto written = pieces(c.command, c.args);
    EXPECT_EQ(joined(written), c.whole);
    EXPECT_EQ(ok(c.command, c.args), c.whole);  // the whole-string door, too
    if (c.many_pieces) {
      EXPECT_GT(written.size(), 3u);
      // Pieces end at record boundaries, near the piece size, never holding the answer whole.
      for (const auto& piece : written) EXPECT_LT(piece.size(), kAnswerPiece + 4096);
    }
  }
}

TEST_F(StreamedAnswerTest, RegistersAreWrittenInPieces) {
  const std::string args = R"({"accountId":")" + bank_.id.to_string() + R"("})";
  CommandAnswer answer = dispatch_answer(state(), "transactions", args);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->streamed());
  const std::string first = std::move(*answer).text();
  EXPECT_EQ(first, ok("transactions", args));
}

TEST_F(StreamedAnswerTest, TheCommandLineWritesTheSameBytes) {
  // The executable reads the books from the file: save the generated ones first.
  ASSERT_TRUE(repo().save_books().has_value());
  const std::string args = R"({"accountId":")" + bank_.id.to_string() + R"("})";
  const std::string expected = ok("transactions", args) + "\n";
  stop();
  const Finished run = test_support::run(executable({"call", "transactions", args}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.size(), expected.size());
  EXPECT_TRUE(run.out == expected);
}

}  // namespace
}  // namespace quorvale::testing
