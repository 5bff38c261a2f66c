#include "commands/command_result.hpp"

#include <new>
#include <ostream>

namespace quorvale {

std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidArgument: return "invalid_argument";
    case ErrorKind::NotFound: return "not_found";
    case ErrorKind::Locked: return "locked";
    case ErrorKind::ChangedOutside: return "changed_outside";
    case ErrorKind::NothingToUndo: return "nothing_to_undo";
    case ErrorKind::Failed: break;
  }
  return "failed";
}

std::ostream& operator<<(std::ostream& out, const CommandError& error) {
  return out << error.message << " (" << error_kind_name(error.kind) << ')';
}

void Answer::write_to(const AnswerSink& sink) {
  if (!writer_) {
    sink(text_);
    return;
  }
  Writer writer = std::move(writer_);
  writer_ = nullptr;
  // Written where the door runs (a module with a C++ runtime of its own, which an exception
  // must never reach): out of memory part-way ends the answer short, which the page reports
  // as an answer that is not JSON.
  try {
    writer(sink);
  } catch (const std::bad_alloc&) {
  }
}

std::string Answer::text() && {
  if (!writer_) return std::move(text_);
  std::string out;
  write_to([&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace quorvale
