#include "books_file/os_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ledger/file_io.hpp"

namespace quorvale {

std::expected<std::string, ReadFailure> read_whole_file(const std::filesystem::path& path) {
  const ledger::Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.valid()) return std::unexpected(ReadFailure{true, errno});
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::unexpected(ReadFailure{false, errno});
  if (!S_ISREG(info.st_mode)) return std::unexpected(ReadFailure{false, 0, true});
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(ReadFailure{false, errno});
  }
  std::string content;
  if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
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
  return ledger::system_error_text(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace quorvale
