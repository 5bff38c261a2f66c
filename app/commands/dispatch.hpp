// The one door from the page (desktop window, browser bridge, command line) to the backend:
// a command name and a JSON object of named arguments in, a JSON answer or an error string out.
#pragma once

#include <expected>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"

namespace quorvale {

// The shared state: the one Repo behind the one lock. Each command except `about` holds the
// lock for its whole run, file writes included.
struct BooksState {
  std::mutex mutex;
  Repo repo;
  // The books as they were before the running change, put back if it fails. A kept change
  // hands it to the undo history, which hands back the storage of the snapshot it lets go of
  // (once full), so taking it mostly copies into storage it already has.
  ledger::Books backup{};
};

CommandResult dispatch(BooksState& state, std::string_view command, std::string_view args_json);
// The same answer, large ones left to be written in pieces (Answer::write_to) by the door.
CommandAnswer dispatch_answer(BooksState& state, std::string_view command,
                              std::string_view args_json);
// The answer with the undo state beside it, for the page's bridges.
CommandReply dispatch_reply(BooksState& state, std::string_view command,
                            std::string_view args_json);

// "Not enough memory to run <command>; …": the answer of a command that ran out of memory,
// which leaves the books, their file and the undo history as they were.
std::string out_of_memory_message(std::string_view command);

struct CommandInfo {
  std::string_view name;
  std::span<const std::string_view> argument_keys;   // in decoding order
  std::span<const std::string_view> argument_types;  // one per key: "Account", "id", "text", …
  bool changes_books;                                // a success is saved to the open books file
  bool needs_state = true;  // false: answered without the configuration or the books (`about`)
  bool only_reads = true;   // false: may change the books, the undo history or the files
  std::string_view undo_label = {};  // what a recorded change did: "Transaction deleted"
  bool reads_transactions = true;    // false: the answer never looks at them (`accounts`)
};
std::span<const CommandInfo> commands();  // the commands in table order

}  // namespace quorvale
