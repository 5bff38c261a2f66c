// Writing whole buffers to a file descriptor.
#include "file_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ledger::detail {

std::string system_error(int error) { return std::strerror(error); }

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> Fd::close() {
  const int fd = fd_;
  // Given up before the system call, so the destructor will not close the same number again, even
  // when this close fails.
  fd_ = -1;
  if (::close(fd) != 0) return std::unexpected(system_error(errno));
  return {};
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    // After a short write, say 4 of 10 bytes, the next pass sends the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace ledger::detail
