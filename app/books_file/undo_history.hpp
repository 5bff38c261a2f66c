// The changes of the running session that can be taken back: the books as they were before
// each change (and, once undone, as they were after it), newest last. A snapshot is a whole
// books value, so undoing is exact and costs one move; keeping it costs one copy per change
// (taken anyway to put back a failed change, and moved here rather than copied again). A
// snapshot of books with 100,000 transactions holds about 28 MB, so the history is capped at
// kUndoLimit changes: up to 1.4 GB for books that size, about 14 MB for 1,000 transactions.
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

// "Nothing to undo in these books." and its redo twin; after books were opened or created over
// changes of the books open before, the message says those changes belong to other books.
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

  // Other books were opened or created: their history starts empty.
  void forget_for_other_books();

  // The members "undo" (label or null), "redo" (label or null) and "changes" (changes recorded
  // this session, so a caller sees a new one even when its label repeats), inside an object
  // the caller has begun.
  void write_state(ledger::JsonWriter& w) const;

 private:
  struct Snapshot {
    std::string label;  // "Transaction deleted": what the change did
    ledger::Books books;
  };
  std::deque<Snapshot> undo_;  // books before each change, newest last
  std::deque<Snapshot> redo_;  // books after each undone change, most recently undone last
  std::uint64_t changes_ = 0;
  bool other_books_ = false;  // changes were forgotten because other books were opened
};

}  // namespace quorvale
