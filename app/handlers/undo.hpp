// Taking back the changes of this session and putting them back again. The dispatcher saves
// the books after each, as after any change.
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"

namespace quorvale::handlers::undo {

// Both answer {"done": label of the change taken back or re-applied} followed by the members
// of undo_state; with nothing to take back (or other books opened since): "Nothing to undo in
// these books." and the books stay as they are.
CommandResult undo(Repo& repo);
CommandResult redo(Repo& repo);
// Takes back what a successful `undo` or `redo` (named by `command`) did, when what follows it
// (the save) cannot be finished.
void take_back(Repo& repo, std::string_view command);
// {"undo": label or null, "redo": label or null, "changes": changes recorded this session},
// and "unsaved": true while a change the last save could not write is held in memory.
CommandResult undo_state(Repo& repo);
// The same object as text, for answers that carry it beside their own.
std::string state_json(const Repo& repo);

}  // namespace quorvale::handlers::undo
