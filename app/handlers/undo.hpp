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
// {"undo": label or null, "redo": label or null, "changes": changes recorded this session}
CommandResult undo_state(Repo& repo);

}  // namespace quorvale::handlers::undo
