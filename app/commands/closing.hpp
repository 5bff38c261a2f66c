// Closing the window while a change is held in memory that its save could not write (the books
// file changed outside, a full disk): the user is asked first, so the change is never dropped
// unseen. The asking is the window's; what each answer does is here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "commands/dispatch.hpp"

namespace quorvale {

// "Save mine as a copy", "Discard", "Cancel".
enum class CloseChoice : std::uint8_t { SaveCopy, Discard, Cancel };

struct CloseOutcome {
  bool close = true;
  // Why the window stays open after "Save mine as a copy" failed, for the user to read.
  std::string problem;
};

// With nothing held unsaved the window closes without asking. Otherwise `ask` decides: the
// change is saved as a copy beside the books file (the window stays open when that fails),
// dropped, or the window stays open.
CloseOutcome settle_before_closing(BooksState& state, const std::function<CloseChoice()>& ask);

}  // namespace quorvale
