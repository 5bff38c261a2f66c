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

}  // namespace

std::expected<FileText, LoadError> FileText::read(const std::filesystem::path& path,
                                                  const BeforeRead& before_read) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    const int error = errno;
    const LoadFailure kind = error == ENOENT ? LoadFailure::Missing : LoadFailure::CannotOpen;
    return std::unexpected(LoadError{kind, "Open file failed : " + system_error_text(error)});
  }
  struct stat before {};
  if (::fstat(fd.get(), &before) != 0) return std::unexpected(read_error(system_error_text(errno)));
  if (!S_ISREG(before.st_mode)) {
    return std::unexpected(
        LoadError{LoadFailure::NotRegularFile, path.string() + " is not a regular file"});
  }
  // A regular file; reads from here on may wait for the disk like any other.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(read_error(system_error_text(errno)));
  }
  if (before_read) before_read();

  const auto size = static_cast<std::size_t>(before.st_size);
  simdjson::padded_string buffer(size + 2);
  if (buffer.data() == nullptr) return std::unexpected(read_error(system_error_text(ENOMEM)));
  char* const text = buffer.data() + 1;
  std::size_t length = 0;
  while (length < size) {
    const ssize_t got = ::pread(fd.get(), text + length, size - length, static_cast<off_t>(length));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(read_error(system_error_text(errno)));
    if (got == 0) return std::unexpected(read_error(std::string(kChanged)));  // cut short
    length += static_cast<std::size_t>(got);
  }
  // A file that grew, or was rewritten in place, since it was measured is not one consistent
  // document either.
  char probe = 0;
  ssize_t more = 0;
  do {
    more = ::pread(fd.get(), &probe, 1, static_cast<off_t>(size));
  } while (more < 0 && errno == EINTR);
  if (more < 0) return std::unexpected(read_error(system_error_text(errno)));
  struct stat after {};
  if (::fstat(fd.get(), &after) != 0) return std::unexpected(read_error(system_error_text(errno)));
  if (more > 0 || !same_stamp(before, after)) {
    return std::unexpected(read_error(std::string(kChanged)));
  }

  buffer.data()[0] = '[';
  text[size] = ']';
  return FileText(std::move(buffer), size);
}

}  // namespace ledger::detail
