// One writer per books file: a process that has a books file open holds an exclusive flock on
// a hidden lock file beside it (".<name>.lock"), so no other Quorvale changes the same books
// meanwhile. The lock sits on a file of its own because every save renames a new books file into
// place; the kernel drops it when the process ends, however it ends (kill -9 included).
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

#include "ledger/file_io.hpp"

namespace quorvale {

// "The books file <path> is open in another Quorvale; close it there and try again."
std::string held_elsewhere_message(const std::filesystem::path& books);

class BooksLock {
 public:
  BooksLock() = default;  // holds nothing

  // Takes the lock of `books`, trying again for up to `wait` while another process holds it;
  // still held then: held_elsewhere_message. A lock file that cannot be made at all (a folder
  // this user may not write, a missing folder) gives a lock that holds nothing: no save can
  // write there either.
  static std::expected<BooksLock, std::string> acquire(const std::filesystem::path& books,
                                                       std::chrono::milliseconds wait);

  bool held() const { return fd_.valid(); }
  // Whether this lock is the one of `books` (the same lock file), so reopening the open books
  // reuses it instead of waiting on itself.
  bool guards(const std::filesystem::path& books) const;

  // ".<name>.lock" beside the file that `books` names, symbolic links followed.
  static std::filesystem::path lock_path(const std::filesystem::path& books);

 private:
  explicit BooksLock(ledger::Fd fd) : fd_(std::move(fd)) {}
  ledger::Fd fd_;  // closing the last descriptor of the lock file releases the flock
};

}  // namespace quorvale
