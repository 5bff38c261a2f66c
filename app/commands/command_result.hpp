// What a command answers, from its handler through the dispatcher to every door (the window,
// the browser bridge, the command line): the JSON text of its value ("null" for an empty
// success), or its error message, passed to the page unchanged.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvale {

using CommandResult = std::expected<std::string, std::string>;

inline CommandResult empty_success() { return std::string("null"); }

// Where an answer goes, piece after piece, in order: standard output, an HTTP body, a script.
using AnswerSink = std::function<void(std::string_view piece)>;

// A successful answer's JSON: text already built, or a writer that produces the same bytes in
// pieces when the answer is sent. Large answers (registers, the account list) are written
// straight to their destination this way, never held whole; the writer owns what it writes,
// so it needs no lock.
class Answer {
 public:
  using Writer = std::move_only_function<void(const AnswerSink&)>;

  Answer(std::string text) : text_(std::move(text)) {}  // NOLINT: implicit on purpose
  Answer(const char* text) : text_(text) {}             // NOLINT: implicit on purpose
  static Answer written_by(Writer writer) {
    Answer answer{std::string()};
    answer.writer_ = std::move(writer);
    return answer;
  }

  bool streamed() const { return static_cast<bool>(writer_); }
  // Hands the whole answer to `sink`; a streamed answer is written once, then frees what it
  // held.
  void write_to(const AnswerSink& sink);
  // The whole answer as one string, for callers that need it so.
  std::string text() &&;

 private:
  std::string text_;
  Writer writer_;
};

using CommandAnswer = std::expected<Answer, std::string>;

// The answer as one string, as `dispatch` returns it.
inline CommandResult whole(CommandAnswer answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(*answer).text();
}

}  // namespace quorvale
