#include "books_file/undo_history.hpp"

#include <new>
#include <utility>

namespace quorvale {

namespace {

template <class Snapshot>
std::expected<std::string, std::string> step(std::deque<Snapshot>& from, std::deque<Snapshot>& to,
                                             ledger::Books& live, std::string_view verb,
                                             UndoHistory::Forgotten forgotten) {
  if (from.empty()) {
    std::string message = "Nothing to " + std::string(verb) + " in these books.";
    if (forgotten == UndoHistory::Forgotten::OtherBooksOpened) {
      message += " The earlier changes belong to the books that were open before.";
    } else if (forgotten == UndoHistory::Forgotten::Reloaded) {
      message += " The earlier changes were let go when the books were read again from disk.";
    }
    return std::unexpected(std::move(message));
  }
  // What may allocate comes first, so running out of memory leaves both lists and the books
  // as they were; the moves that follow cannot fail.
  std::string label = from.back().label;
  to.emplace_back();
  Snapshot& moved = to.back();
  moved = std::move(from.back());
  from.pop_back();
  std::swap(live, moved.books);  // the snapshot now holds the books as they were
  moved.bytes = approximate_bytes(moved.books);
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
  const std::size_t size = approximate_bytes(before);
  try {
    undo_.push_back(Snapshot{std::string(label), std::move(before), size});
  } catch (const std::bad_alloc&) {
    // The change is made and saved; only taking it back is lost, and with it the older
    // changes, which could otherwise be undone to books that skip this one.
    undo_.clear();
    before = ledger::Books{};
    return;
  }
  before = ledger::Books{};
  // The oldest go first, past the count or the memory, but never the change just made.
  std::size_t held = bytes();
  bool storage_handed_back = false;
  while (undo_.size() > 1 && (undo_.size() > kUndoLimit || held > byte_limit_)) {
    held -= undo_.front().bytes;
    if (!storage_handed_back) {
      before = std::move(undo_.front().books);
      storage_handed_back = true;
    }
    undo_.pop_front();
  }
}

std::size_t UndoHistory::bytes() const {
  std::size_t total = 0;
  for (const auto& snapshot : undo_) total += snapshot.bytes;
  for (const auto& snapshot : redo_) total += snapshot.bytes;
  return total;
}

std::size_t approximate_bytes(const ledger::Books& books) {
  // Short text lives inside the string itself; longer text has a block of its own.
  const auto text = [](const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
  };
  std::size_t total = sizeof(books) + text(books.name) + text(books.version);
  for (const auto& [id, account] : books.accounts) {
    // A node of the map with its key, value and link, and a bucket.
    total += sizeof(id) + sizeof(account) + 2 * sizeof(void*) + text(account.name);
  }
  for (const auto& schedule : books.scheduler.schedules) {
    total += sizeof(schedule) + text(schedule.name);
    for (const auto& entry : schedule.entries) total += sizeof(entry) + text(entry.description);
  }
  total +=
      (books.transactions.capacity() - books.transactions.size()) * sizeof(ledger::Transaction);
  for (const auto& transaction : books.transactions) {
    total += sizeof(transaction) + transaction.entries.capacity() * sizeof(ledger::Entry);
    for (const auto& entry : transaction.entries) total += text(entry.description);
  }
  return total;
}

std::expected<std::string, std::string> UndoHistory::undo(ledger::Books& live) {
  return step(undo_, redo_, live, "undo", forgotten_);
}

std::expected<std::string, std::string> UndoHistory::redo(ledger::Books& live) {
  return step(redo_, undo_, live, "redo", forgotten_);
}

void UndoHistory::forget(Forgotten why) {
  if (!undo_.empty() || !redo_.empty()) forgotten_ = why;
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
