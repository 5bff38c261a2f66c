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

#include "files/file_system.hpp"

namespace quorvale {

// "The books file <path> is open in another Quorvale; close it there and try again."
std::string held_elsewhere_message(const std::filesystem::path& books);
// "Cannot lock the books file: <path of the lock file>: <reason>"
std::string cannot_lock_message(const std::filesystem::path& lock, const std::string& reason);

class BooksLock {
 public:
  BooksLock() = default;  // holds nothing

  // Takes the lock of `books`, trying again for up to `wait` while another process holds it;
  // still held then: held_elsewhere_message. A lock that cannot be taken at all (a lock file
  // that cannot be made or opened, is a symbolic link or not a regular file, or a file system
  // without locks) is refused: cannot_lock_message with the system's reason.
  static std::expected<BooksLock, std::string> acquire(
      const std::filesystem::path& books, std::chrono::milliseconds wait,
      files::FileSystem& file_system = files::posix_file_system());

  bool held() const { return lock_.held(); }
  // Whether this lock is the one of `books` (the same lock file), so reopening the open books
  // reuses it instead of waiting on itself.
  bool guards(const std::filesystem::path& books,
              files::FileSystem& file_system = files::posix_file_system()) const;

  // ".<name>.lock" beside the file that `books` names, symbolic links followed.
  static std::filesystem::path lock_path(const std::filesystem::path& books);

 private:
  explicit BooksLock(files::FileLock lock) : lock_(std::move(lock)) {}
  files::FileLock lock_;
};

}  // namespace quorvale
