#include "books_file/books_lock.hpp"

#include <thread>

namespace quorvale {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{25};

}  // namespace

std::string held_elsewhere_message(const std::filesystem::path& books) {
  return "The books file " + books.string() +
         " is open in another Quorvale; close it there and try again.";
}

std::string cannot_lock_message(const std::filesystem::path& lock, const std::string& reason) {
  return "Cannot lock the books file: " + lock.string() + ": " + reason;
}

std::filesystem::path BooksLock::lock_path(const std::filesystem::path& books) {
  // Two names of one file (a link, a relative path) must meet on one lock.
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(books, error);
  if (error || resolved.empty()) resolved = std::filesystem::absolute(books, error);
  if (error || resolved.empty()) resolved = books;
  return resolved.parent_path() / ("." + resolved.filename().string() + ".lock");
}

std::expected<BooksLock, std::string> BooksLock::acquire(const std::filesystem::path& books,
                                                         std::chrono::milliseconds wait,
                                                         files::FileSystem& file_system) {
  const std::filesystem::path path = lock_path(books);
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    auto lock = file_system.lock(path);
    if (lock) return BooksLock(std::move(*lock));
    // A lock that cannot be taken at all (no flock on this file system, a lock file that is a
    // link or a folder, one we may not open) guards nothing: writing anyway could lose another
    // writer's changes, so the books are refused with the reason.
    if (!lock.error().held_elsewhere) {
      return std::unexpected(cannot_lock_message(path, lock.error().error.text()));
    }
    if (std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::sleep_for(kRetryEvery);
  }
  return std::unexpected(held_elsewhere_message(books));
}

bool BooksLock::guards(const std::filesystem::path& books, files::FileSystem& file_system) const {
  if (!held()) return false;
  const auto theirs = file_system.info(lock_path(books));
  return theirs && files::same_file(lock_.info(), *theirs);
}

}  // namespace quorvale
