#include "books_file/books_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace quorvale {

namespace {

constexpr std::chrono::milliseconds kRetryEvery{25};

// A lock file another user made may be read-only to us; flock works on either.
int open_lock_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  return fd;
}

}  // namespace

std::string held_elsewhere_message(const std::filesystem::path& books) {
  return "The books file " + books.string() +
         " is open in another Quorvale; close it there and try again.";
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
                                                         std::chrono::milliseconds wait) {
  BooksLock lock(ledger::Fd(open_lock_file(lock_path(books))));
  if (!lock.held()) return BooksLock();
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(lock.fd_.get(), LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno == EINTR) continue;
    // A file system without flock support cannot be shared safely either way; carry on as
    // the only writer rather than refusing the user's own books.
    if (errno != EWOULDBLOCK) return BooksLock();
    if (std::chrono::steady_clock::now() >= give_up) break;
    std::this_thread::sleep_for(kRetryEvery);
  }
  return std::unexpected(held_elsewhere_message(books));
}

bool BooksLock::guards(const std::filesystem::path& books) const {
  if (!fd_.valid()) return false;
  struct stat mine {};
  struct stat theirs {};
  return ::fstat(fd_.get(), &mine) == 0 && ::stat(lock_path(books).c_str(), &theirs) == 0 &&
         mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

}  // namespace quorvale
