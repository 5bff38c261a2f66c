#include "commands/command_result.hpp"

namespace quorvale {

void Answer::write_to(const AnswerSink& sink) {
  if (!writer_) {
    sink(text_);
    return;
  }
  Writer writer = std::move(writer_);
  writer_ = nullptr;
  writer(sink);
}

std::string Answer::text() && {
  if (!writer_) return std::move(text_);
  std::string out;
  write_to([&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace quorvale
