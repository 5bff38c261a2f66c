/*
 * Owns file descriptors and turns failed system calls into readable text. An Fd holds one
 * descriptor or -1; a move hands the number over and leaves -1 behind, so a single owner closes
 * it. The free functions borrow a descriptor and return errno's text when a call fails.
 */
#include "files/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace files {

std::string system_error_text(int error) {
  char buffer[256];
  // The GNU form, safe on any thread: returns the text, which may or may not live in `buffer`.
  return ::strerror_r(error, buffer, sizeof buffer);
}

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> Fd::close() {
  // The member is emptied before the system call, so the destructor cannot close the same number
  // again, even when this close reports a failure.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return std::unexpected(system_error_text(errno));
  return {};
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error_text(errno));
    }
    // A write may take less than it was offered: with 4 of 10 bytes written, the next pass offers
    // the last 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::string> sync_file(int fd) {
  if (::fsync(fd) != 0) return std::unexpected(system_error_text(errno));
  return {};
}

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
  const Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(system_error_text(errno));
  return sync_file(fd.get());
}

}  // namespace files
