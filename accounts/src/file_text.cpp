// Reading a books file for the parser. The file is read into a padded buffer rather than
// mapped: another program may cut the file short while it loads, and a mapping would then
// fault (SIGBUS) where a read simply comes up short. Only regular files are read: a FIFO or a
// device could block forever or never end, so the file is opened without blocking and checked
// before any byte is read.
#include "file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ledger/file_io.hpp"

namespace ledger::detail {

namespace {

constexpr std::string_view kChanged = "file changed while reading";

LoadError read_error(std::string reason) {
  return LoadError{LoadFailure::CannotRead, std::move(reason)};
}

bool same_stamp(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// The file just opened without blocking as `fd` (negative when opening failed, errno saying
// why) must be a regular file before any byte is read; `status` receives its size and stamp.
// The descriptor then blocks again: reads from a regular file may wait for the disk like any
// other.
std::expected<void, LoadError> check_regular(int fd, const std::filesystem::path& path,
                                             struct stat& status) {
  if (fd < 0) {
    const int error = errno;
    const LoadFailure kind = error == ENOENT ? LoadFailure::Missing : LoadFailure::CannotOpen;
    return std::unexpected(LoadError{kind, "Open file failed : " + system_error_text(error)});
  }
  if (::fstat(fd, &status) != 0) return std::unexpected(read_error(system_error_text(errno)));
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(
        LoadError{LoadFailure::NotRegularFile, path.string() + " is not a regular file"});
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(read_error(system_error_text(errno)));
  }
  return {};
}

// Reads exactly `size` bytes from the start of the file into `text`; a file cut short while it
// is read has changed.
std::expected<void, LoadError> read_exactly(int fd, char* text, std::size_t size) {
  std::size_t length = 0;
  while (length < size) {
    const ssize_t got = ::pread(fd, text + length, size - length, static_cast<off_t>(length));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(read_error(system_error_text(errno)));
    if (got == 0) return std::unexpected(read_error(std::string(kChanged)));
    length += static_cast<std::size_t>(got);
  }
  return {};
}

// A file that grew, or was rewritten in place, since it was measured as `before` is not one
// consistent document either.
std::expected<void, LoadError> check_unchanged(int fd, const struct stat& before) {
  char probe = 0;
  ssize_t more = 0;
  do {
    more = ::pread(fd, &probe, 1, static_cast<off_t>(before.st_size));
  } while (more < 0 && errno == EINTR);
  if (more < 0) return std::unexpected(read_error(system_error_text(errno)));
  struct stat after {};
  if (::fstat(fd, &after) != 0) return std::unexpected(read_error(system_error_text(errno)));
  if (more > 0 || !same_stamp(before, after)) {
    return std::unexpected(read_error(std::string(kChanged)));
  }
  return {};
}

}  // namespace

std::expected<FileText, LoadError> FileText::read(const std::filesystem::path& path,
                                                  const BeforeRead& before_read) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat before {};
  if (auto regular = check_regular(fd.get(), path, before); !regular) {
    return std::unexpected(std::move(regular.error()));
  }
  if (before_read) before_read();

  const auto size = static_cast<std::size_t>(before.st_size);
  simdjson::padded_string buffer(size + 2);
  if (buffer.data() == nullptr) return std::unexpected(read_error(system_error_text(ENOMEM)));
  char* const text = buffer.data() + 1;
  if (auto read = read_exactly(fd.get(), text, size); !read) return std::unexpected(read.error());
  if (auto same = check_unchanged(fd.get(), before); !same) return std::unexpected(same.error());

  buffer.data()[0] = '[';
  text[size] = ']';
  return FileText(std::move(buffer), size);
}

}  // namespace ledger::detail
