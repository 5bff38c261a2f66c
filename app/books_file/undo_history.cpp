#include "books_file/undo_history.hpp"

#include <new>
#include <utility>

namespace quorvale {

namespace {

template <class Snapshot>
std::expected<std::string, std::string> step(std::deque<Snapshot>& from, std::deque<Snapshot>& to,
                                             ledger::Books& live, std::string_view verb,
                                             bool other_books) {
  if (from.empty()) {
    std::string message = "Nothing to " + std::string(verb) + " in these books.";
    if (other_books) {
      message += " The earlier changes belong to the books that were open before.";
    }
    return std::unexpected(std::move(message));
  }
  auto snapshot = std::move(from.back());
  from.pop_back();
  std::swap(live, snapshot.books);  // the snapshot now holds the books as they were
  std::string label = snapshot.label;
  to.push_back(std::move(snapshot));
  return label;
}

void write_label(ledger::JsonWriter& w, const auto& list) {
  if (list.empty()) {
    w.raw("null");
  } else {
    w.string(list.back().label);
  }
}

}  // namespace

void UndoHistory::record(std::string_view label, const ledger::Books& now, ledger::Books& before) {
  if (now == before) return;  // settings saved unchanged, an account saved as it was, ...
  redo_.clear();
  ++changes_;
  try {
    undo_.push_back(Snapshot{std::string(label), std::move(before)});
  } catch (const std::bad_alloc&) {
    // The change is made and saved; only taking it back is lost, and with it the older
    // changes, which could otherwise be undone to books that skip this one.
    undo_.clear();
    before = ledger::Books{};
    return;
  }
  before = ledger::Books{};
  if (undo_.size() > kUndoLimit) {
    before = std::move(undo_.front().books);
    undo_.pop_front();
  }
}

std::expected<std::string, std::string> UndoHistory::undo(ledger::Books& live) {
  return step(undo_, redo_, live, "undo", other_books_);
}

std::expected<std::string, std::string> UndoHistory::redo(ledger::Books& live) {
  return step(redo_, undo_, live, "redo", other_books_);
}

void UndoHistory::forget_for_other_books() {
  if (!undo_.empty() || !redo_.empty()) other_books_ = true;
  undo_.clear();
  redo_.clear();
}

void UndoHistory::write_state(ledger::JsonWriter& w) const {
  w.key("undo");
  write_label(w, undo_);
  w.key("redo");
  write_label(w, redo_);
  w.key("changes");
  w.unsigned_integer(changes_);
}

}  // namespace quorvale
