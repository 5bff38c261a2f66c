// The user's choices when the last books file did not parse at start (the application started
// without books, the file left as it is and a copy of its bytes kept beside it).
#pragma once

#include "books_file/money_repo.hpp"
#include "commands/command_result.hpp"

namespace quorvale::handlers::unreadable_books {

// {"path":…,"copy":…}, or null when the last books were read (or other books opened since).
CommandResult unreadable_books(Repo& repo);
// Opens the kept copy in the desktop's application for the file ("xdg-open"), to be mended.
CommandResult open_kept_copy(Repo& repo);
// New empty "My Books" in the unreadable file's place, opened as Open would; the account list.
// Its old bytes are in the kept copy, which is checked first.
CommandResult start_new_books_here(Repo& repo);

}  // namespace quorvale::handlers::unreadable_books
