#include "os_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvale {

namespace {

// Closes the descriptor on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::expected<std::string, ReadFailure> read_whole_file(const std::filesystem::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return std::unexpected(ReadFailure{true, errno});
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(ReadFailure{false, errno});
  if (!S_ISREG(info.st_mode)) return std::unexpected(ReadFailure{false, 0, true});
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(ReadFailure{false, errno});
  }
  std::string content;
  if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ReadFailure{false, errno});
    }
    content.append(chunk, static_cast<std::size_t>(got));
  }
  return content;
}

std::string error_kind(int code) {
  switch (code) {
    case ENOENT: return "NotFound";
    case EACCES:
    case EPERM: return "PermissionDenied";
    case EISDIR: return "IsADirectory";
    case ENOTDIR: return "NotADirectory";
    case ELOOP: return "FilesystemLoop";
    case ENAMETOOLONG: return "InvalidFilename";
    case EEXIST: return "AlreadyExists";
    case ENOSPC: return "StorageFull";
    case EROFS: return "ReadOnlyFilesystem";
    case EINTR: return "Interrupted";
    case ENOMEM: return "OutOfMemory";
    default: return "Uncategorized";
  }
}

std::string describe_os_error(int code) {
  char buffer[256];
  // The GNU form: returns the text, which may or may not live in `buffer`.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace quorvale
