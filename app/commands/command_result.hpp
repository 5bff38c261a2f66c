// What a command answers, from its handler through the dispatcher to every door (the window,
// the browser bridge, the command line): the JSON text of its value ("null" for an empty
// success), or its error: a message passed to the user unchanged, and a kind the page acts on.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace quorvale {

// The failures a caller tells apart without reading the message. Everything else is Failed.
enum class ErrorKind : std::uint8_t {
  Failed,
  InvalidArgument,  // the arguments could not be decoded
  NotFound,         // the command, or the record it names, does not exist
  Locked,           // the books file is open in another Quorvale
  ChangedOutside,   // the books file changed on disk; the change is kept in memory only
  NothingToUndo,    // undo or redo found nothing to take back or make again
};

// "failed", "invalid_argument", "not_found", "locked", "changed_outside", "nothing_to_undo".
std::string_view error_kind_name(ErrorKind kind);

struct CommandError {
  // A plain failure: handlers and the layers below answer their message, and only the
  // failures that a caller acts on are given a kind.
  CommandError(std::string text) : message(std::move(text)) {}  // NOLINT: implicit on purpose
  CommandError(const char* text) : message(text) {}             // NOLINT: implicit on purpose
  CommandError(ErrorKind kind_of, std::string text) : kind(kind_of), message(std::move(text)) {}

  ErrorKind kind = ErrorKind::Failed;
  std::string message;

  // The message is what most callers compare.
  friend bool operator==(const CommandError& error, std::string_view text) {
    return error.message == text;
  }
};
std::ostream& operator<<(std::ostream& out, const CommandError& error);

using CommandResult = std::expected<std::string, CommandError>;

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

using CommandAnswer = std::expected<Answer, CommandError>;

// What a bridge to the page sends back for one call: the answer, and beside it, after a command
// that may change the books or their history, the undo state as it then is (the JSON object
// `undo_state` answers; empty after a command that only reads). The page learns what it can
// undo without asking again.
struct CommandReply {
  CommandReply(CommandAnswer answer_of, std::string undo = {})  // NOLINT: implicit on purpose
      : answer(std::move(answer_of)), undo_state(std::move(undo)) {}

  CommandAnswer answer;
  std::string undo_state;
};

// The answer as one string, as `dispatch` returns it.
inline CommandResult whole(CommandAnswer answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(*answer).text();
}

}  // namespace quorvale
