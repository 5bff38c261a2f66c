// The changes of the running session that can be taken back: the books as they were before
// each change (and, once undone, as they were after it), newest last. A snapshot is a whole
// books value, so undoing is exact and costs one move; keeping it costs one copy per change
// (taken anyway to put back a failed change, and moved here rather than copied again). A
// snapshot of books with 100,000 transactions holds about 28 MB, so the history is bounded by
// the memory its snapshots hold (kDefaultUndoBytes unless settings.json says otherwise) as well
// as by kUndoLimit changes; the oldest go first, and the newest change can always be undone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <string>
#include <string_view>

#include "ledger/books.hpp"
#include "ledger/json.hpp"

namespace quorvale {

inline constexpr std::size_t kUndoLimit = 50;
inline constexpr std::size_t kDefaultUndoBytes = std::size_t{256} << 20;

// About what a books value holds in memory: its records and the text and lists they own.
std::size_t approximate_bytes(const ledger::Books& books);

// "Nothing to undo in these books." and its redo twin; after books were opened or created over
// changes of the books open before, the message says those changes belong to other books, and
// after the same books were read again from disk, that the changes were let go then.
class UndoHistory {
 public:
  // A change was kept, `label` saying what it did: `now` is the books after it and `before` the
  // books as they were. Unless it changed nothing, `before` goes into the history and redo is
  // forgotten; `before` is then left holding storage the history let go of (the oldest
  // snapshot past the limit), for the next change to copy into. When memory runs out the
  // change stays made and the history is emptied instead.
  void record(std::string_view label, const ledger::Books& now, ledger::Books& before);

  // Puts `live` back as it was before the last change (or after the last undone one); the
  // label of the change taken back or re-applied.
  std::expected<std::string, std::string> undo(ledger::Books& live);
  std::expected<std::string, std::string> redo(ledger::Books& live);

  // Why the history was last emptied with changes in it, for the "Nothing to undo" message.
  enum class Forgotten : std::uint8_t { Nothing, OtherBooksOpened, Reloaded };
  // Other books were opened or created, or the same ones read again from disk: the history
  // starts empty.
  void forget(Forgotten why);
  void forget_for_other_books() { forget(Forgotten::OtherBooksOpened); }

  // The memory the kept snapshots may hold; the oldest are let go of past it, all but the
  // newest. Applies from the next change on.
  void set_byte_limit(std::size_t bytes) { byte_limit_ = bytes; }
  // What the snapshots hold now, as approximate_bytes counts it.
  std::size_t bytes() const;

  // The members "undo" (label or null), "redo" (label or null) and "changes" (changes recorded
  // this session, so a caller sees a new one even when its label repeats), inside an object
  // the caller has begun.
  void write_state(ledger::JsonWriter& w) const;

 private:
  struct Snapshot {
    std::string label;  // "Transaction deleted": what the change did
    ledger::Books books;
    std::size_t bytes = 0;  // approximate_bytes(books)
  };
  std::deque<Snapshot> undo_;  // books before each change, newest last
  std::deque<Snapshot> redo_;  // books after each undone change, most recently undone last
  std::uint64_t changes_ = 0;
  Forgotten forgotten_ = Forgotten::Nothing;
  std::size_t byte_limit_ = kDefaultUndoBytes;
};

}  // namespace quorvale
