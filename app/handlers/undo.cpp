#include "handlers/undo.hpp"

#include <new>

#include "ledger/json.hpp"

namespace quorvale::handlers::undo {

namespace {

CommandResult state(const Repo& repo, const std::string* done) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_object();
  if (done != nullptr) {
    w.key("done");
    w.string(*done);
  }
  repo.history.write_state(w);
  // Only while a change is held unsaved, so the usual answer keeps its shape.
  if (repo.unsaved_change) {
    w.key("unsaved");
    w.boolean(true);
  }
  w.end_object();
  return out;
}

// The answer after a step; when it cannot be written for want of memory, the step is taken
// back by `reverse` so the command changes nothing.
CommandResult answer(
    Repo& repo, const std::expected<std::string, std::string>& done,
    std::expected<std::string, std::string> (UndoHistory::*reverse)(ledger::Books&)) {
  if (!done) return std::unexpected(CommandError{ErrorKind::NothingToUndo, done.error()});
  try {
    return state(repo, &*done);
  } catch (const std::bad_alloc&) {
    (void)(repo.history.*reverse)(repo.books);
    throw;
  }
}

}  // namespace

std::string state_json(const Repo& repo) { return *state(repo, nullptr); }

CommandResult undo(Repo& repo) {
  return answer(repo, repo.history.undo(repo.books), &UndoHistory::redo);
}

CommandResult redo(Repo& repo) {
  return answer(repo, repo.history.redo(repo.books), &UndoHistory::undo);
}

void take_back(Repo& repo, std::string_view command) {
  (void)(command == "undo" ? repo.history.redo(repo.books) : repo.history.undo(repo.books));
}

CommandResult undo_state(Repo& repo) { return state(repo, nullptr); }

}  // namespace quorvale::handlers::undo
