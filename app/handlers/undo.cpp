#include "handlers/undo.hpp"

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
  w.end_object();
  return out;
}

// Taking back or making again fails only when there is nothing to.
CommandResult answer(const Repo& repo, const std::expected<std::string, std::string>& done) {
  if (!done) return std::unexpected(CommandError{ErrorKind::NothingToUndo, done.error()});
  return state(repo, &*done);
}

}  // namespace

std::string state_json(const Repo& repo) { return *state(repo, nullptr); }

CommandResult undo(Repo& repo) { return answer(repo, repo.history.undo(repo.books)); }

CommandResult redo(Repo& repo) { return answer(repo, repo.history.redo(repo.books)); }

CommandResult undo_state(Repo& repo) { return state(repo, nullptr); }

}  // namespace quorvale::handlers::undo
