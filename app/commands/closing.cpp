/*
 * Settles an unsaved change before the window closes: the flag is read under the books' mutex,
 * which is released before ask runs, so waiting for the user does not hold it.
 */
#include "commands/closing.hpp"

namespace quorvale {

CloseOutcome settle_before_closing(BooksState& state, const std::function<CloseChoice()>& ask) {
  {
    std::lock_guard lock(state.mutex);
    if (!state.repo.unsaved_change) return {};
  }
  switch (ask()) {
    case CloseChoice::Discard: return {};
    case CloseChoice::Cancel: return {false, {}};
    case CloseChoice::SaveCopy: break;
  }
  auto copy = dispatch(state, "save_copy", "{}");
  if (!copy) return {false, "Your change could not be saved as a copy: " + copy.error().message};
  return {};
}

}  // namespace quorvale
