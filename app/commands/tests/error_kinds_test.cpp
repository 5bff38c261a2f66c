// The kinds callers act on, whatever the wording of the message: each failure a caller tells
// apart is answered with its kind, every other failure as Failed, and the message unchanged.
// Beside the answer, the page's bridges get the undo state after every command that may
// change the books.
#include <gtest/gtest.h>

#include <chrono>

#include "books_file/books_lock.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

constexpr std::string_view kUnknown = "0b9c2f5e-54a1-4c2a-9d61-3f0d8e7a1b42";

class ErrorKindsTest : public TempHome {
 protected:
  // A call that must fail: its error, kind and message.
  CommandError failure(std::string_view command, const std::string& args = "{}") {
    CommandResult result = call(command, args);
    EXPECT_FALSE(result.has_value()) << command << " " << args << " answered " << *result;
    return result.has_value() ? CommandError{""} : std::move(result.error());
  }

  fs::path books_file() const { return data_dir() / "household.json"; }

  CommandReply reply(std::string_view command, const std::string& args = "{}") {
    return dispatch_reply(state(), command, args);
  }
};

TEST_F(ErrorKindsTest, EachFailureACallerActsOnHasItsKind) {
  new_books();  // with an empty history
  const std::string unknown(kUnknown);
  struct Case {
    const char* what;
    std::string command;
    std::string args;
    ErrorKind kind;
    std::string message_start;
  };
  const Case cases[] = {
      {"an unknown command", "Accounts", "{}", ErrorKind::NotFound, "command Accounts not found"},
      {"a missing argument", "entries", "{}", ErrorKind::InvalidArgument,
       "invalid args `accountId` for command `entries`"},
      {"arguments that are not JSON", "new_file", "{bad", ErrorKind::InvalidArgument,
       "invalid args `name` for command `new_file`: the arguments are not valid JSON"},
      {"a transaction that is not there", "transaction", R"({"transactionId":")" + unknown + "\"}",
       ErrorKind::NotFound, "Transaction " + unknown + " not found"},
      {"deleting a transaction that is not there", "delete_transaction",
       R"({"id":")" + unknown + "\"}", ErrorKind::NotFound, ""},
      {"the register of an account that is not there", "transactions",
       R"({"accountId":")" + unknown + "\"}", ErrorKind::NotFound, ""},
      {"deleting an account that is not there", "delete_account",
       R"({"account":{"id":")" + unknown +
           R"(","name":"X","account_type":"Asset","balance":"0","starting_balance":"0"}})",
       ErrorKind::NotFound, ""},
      {"nothing to undo", "undo", "{}", ErrorKind::NothingToUndo,
       "Nothing to undo in these books."},
      {"nothing to redo", "redo", "{}", ErrorKind::NothingToUndo,
       "Nothing to redo in these books."},
      {"a file that is not there", "load_file",
       R"({"path":")" + (home() / "none.json").string() + "\"}", ErrorKind::Failed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandError error = failure(c.command, c.args);
    EXPECT_EQ(error_kind_name(error.kind), error_kind_name(c.kind));
    EXPECT_TRUE(error.message.starts_with(c.message_start)) << error.message;
    EXPECT_FALSE(error.message.empty());
  }
}

TEST_F(ErrorKindsTest, BooksChangedOnDiskAndBooksOpenElsewhere) {
  new_books();
  const std::string path = books_file().string();
  // Another program rewrites the file: the next change is kept in memory only.
  write_file(books_file(), read_file(books_file()) + "\n");
  const CommandError outside =
      failure("add_account",
              R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})");
  EXPECT_EQ(outside.kind, ErrorKind::ChangedOutside);
  EXPECT_EQ(outside.message, changed_outside_message(path));

  // Other books that another Quorvale holds are refused as locked.
  ok("reload_file");
  ok("new_file", R"({"name":"Second"})");
  const fs::path second = data_dir() / "second.json";
  ok("load_file", R"({"path":")" + path + "\"}");
  auto held = BooksLock::acquire(second, std::chrono::milliseconds(0));
  ASSERT_TRUE(held.has_value()) << held.error();
  state().repo.lock_wait = std::chrono::milliseconds(0);
  const CommandError locked = failure("load_file", R"({"path":")" + second.string() + "\"}");
  EXPECT_EQ(locked.kind, ErrorKind::Locked);
  EXPECT_EQ(locked.message, held_elsewhere_message(second));
}

TEST_F(ErrorKindsTest, TheUndoStateComesBesideEveryAnswerThatMayChangeTheBooks) {
  new_books();
  struct Step {
    const char* command;
    std::string args;
    bool succeeds;
    std::string undo_state;  // empty: none sent
  };
  const std::string cash =
      R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})";
  const Step steps[] = {
      {"accounts", "{}", true, ""},
      {"undo_state", "{}", true, ""},
      {"add_account", cash, true, R"({"undo":"Account added","redo":null,"changes":1})"},
      {"settings", "{}", true, ""},
      {"update_settings", R"({"settings":{"require_double_entry":true}})", true,
       R"({"undo":"Settings updated","redo":null,"changes":2})"},
      {"undo", "{}", true, R"({"undo":"Account added","redo":"Settings updated","changes":2})"},
      {"add_account", "{}", false, ""},  // refused before it runs: nothing changed
      {"delete_transaction", R"({"id":")" + std::string(kUnknown) + "\"}", false,
       R"({"undo":"Account added","redo":"Settings updated","changes":2})"},
      {"new_file", R"({"name":"Other"})", true, R"({"undo":null,"redo":null,"changes":2})"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.command) + " " + s.args);
    CommandReply answered = reply(s.command, s.args);
    EXPECT_EQ(answered.answer.has_value(), s.succeeds);
    EXPECT_EQ(answered.undo_state, s.undo_state);
  }
  // The answers themselves are as every other door gets them.
  EXPECT_EQ(std::move(*reply("add_account", cash).answer).text(), "null");
}

}  // namespace
}  // namespace quorvale::testing
