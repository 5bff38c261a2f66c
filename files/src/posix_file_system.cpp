// The operating system's files behind the FileSystem seam: the flags, checks and retry loops
// that every open, read, write and lock needs, written once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_system.hpp"
#include "files/mapped_text.hpp"

namespace files {

namespace {

// Reads errno, so call it straight after the failed call, before another call can change it.
std::unexpected<FileError> system_failure() { return std::unexpected(FileError{errno}); }

FileInfo info_from(const struct stat& status) {
  FileInfo info;
  info.device = status.st_dev;
  info.inode = status.st_ino;
  info.links = status.st_nlink;
  info.size = status.st_size;
  info.modified = status.st_mtim;
  info.changed = status.st_ctim;
  info.regular = S_ISREG(status.st_mode);
  info.folder = S_ISDIR(status.st_mode);
  // The mask drops the file type bits and keeps the permission, set-ID and sticky bits: 0100644
  // becomes 0644.
  info.permissions = status.st_mode & 07777;
  return info;
}

std::expected<FileInfo, FileError> info_of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return system_failure();
  return info_from(status);
}

class PosixReadableFile final : public ReadableFile {
 public:
  PosixReadableFile(Fd fd, const FileInfo& info) : fd_(std::move(fd)), opened_(info) {}

  const FileInfo& opened() const override { return opened_; }

  std::expected<std::size_t, FileError> read_at(std::uint64_t offset,
                                                std::span<char> into) override {
    for (;;) {
      // pread leaves the descriptor's own position alone, so each call stands by itself. It may
      // return less than was asked for, and 0 at the end of the file; read_up_to and read_pieces
      // loop for that reason.
      const ssize_t got = ::pread(fd_.get(), into.data(), into.size(), static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return system_failure();
    }
  }

  // Asks the descriptor afresh, while opened() keeps the answer from the open, so a difference
  // between the two shows the file changed. Renaming another file over the path does not show
  // here: the descriptor stays with its inode.
  std::expected<FileInfo, FileError> current() override { return info_of(fd_.get()); }

  std::expected<MappedText, FileError> map_text(std::size_t before, std::size_t after) override {
    // The size is the one seen at the open. If the file has shrunk since, the text still has the
    // old length, and cut_short() on the result tells.
    return MappedText::map(fd_.get(), static_cast<std::size_t>(opened_.size), before, after);
  }

 private:
  Fd fd_;
  FileInfo opened_;
};

class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(Fd fd) : fd_(std::move(fd)) {}

  std::expected<void, FileError> append(std::string_view bytes) override {
    // Kept aside because the loop shrinks `bytes` to nothing, while the hint and offset_ below
    // need the full length.
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return system_failure();
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // Starts the disk write of this piece now, while the next one is being produced, so the
    // closing sync waits for little more than the last piece. Only a hint: sync() still
    // decides, and reports, whether everything reached the disk.
    ::sync_file_range(fd_.get(), static_cast<off_t>(offset_), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
    // Reached only when the whole piece is written. Counting from 0 fits because create_exclusive
    // hands over a new, empty file: pieces of 100 and 50 bytes give the ranges [0, 100) and [100,
    // 150).
    offset_ += size;
    return {};
  }

  std::expected<void, FileError> set_mode(unsigned mode) override {
    if (::fchmod(fd_.get(), static_cast<mode_t>(mode & 07777)) != 0) return system_failure();
    return {};
  }

  std::expected<void, FileError> sync() override {
    if (::fsync(fd_.get()) != 0) return system_failure();
    return {};
  }

  std::expected<void, FileError> close() override {
    // Whatever close says, the descriptor is gone.
    if (::close(fd_.release()) != 0) return system_failure();
    return {};
  }

 private:
  Fd fd_;
  std::size_t offset_ = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::expected<std::unique_ptr<ReadableFile>, FileError> open_regular(
      const std::filesystem::path& path) override {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait. The type is then checked
    // on the open descriptor rather than the path, so the file checked is the file read.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return system_failure();
    auto info = info_of(fd.get());
    if (!info) return std::unexpected(info.error());
    // No call failed here, so the code is 0; text() looks at the flag first and does not use the
    // code.
    if (!info->regular) return std::unexpected(FileError{0, true});
    // Reads from a regular file may wait for the disk like any other.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return system_failure();
    return std::make_unique<PosixReadableFile>(std::move(fd), *info);
  }

  std::expected<std::unique_ptr<WritableFile>, FileError> create_exclusive(
      const std::filesystem::path& path, unsigned mode) override {
    // O_EXCL makes the open fail when the name already exists, so no existing file is overwritten.
    // The umask can still take bits from `mode` (0666 under 022 gives 0644); set_mode goes through
    // fchmod, which ignores the umask.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                 static_cast<mode_t>(mode & 07777)));
    if (!fd.valid()) return system_failure();
    return std::make_unique<PosixWritableFile>(std::move(fd));
  }

  std::expected<void, FileError> rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) override {
    // Replaces an existing `to` in one step, but only within one file system. The new name is sure
    // to survive a crash only after sync_folder on its folder.
    if (::rename(from.c_str(), to.c_str()) != 0) return system_failure();
    return {};
  }

  std::expected<void, FileError> remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return system_failure();
    return {};
  }

  std::expected<void, FileError> sync_folder(const std::filesystem::path& folder) override {
    // An empty path is what parent_path() gives for a bare file name, so it stands for the current
    // folder.
    const Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return system_failure();
    if (::fsync(fd.get()) != 0) return system_failure();
    return {};
  }

  std::expected<FileInfo, FileError> info(const std::filesystem::path& path) override {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return system_failure();
    return info_from(status);
  }

  // Creates the file if needed and tries once for an exclusive lock, without waiting for a holder.
  // The refusal's first member is true only when the lock is held elsewhere; every other failure
  // gives false with its error.
  std::expected<FileLock, LockRefusal> lock(const std::filesystem::path& path) override {
    const auto refused = [](int code, bool not_regular = false) {
      return std::unexpected(LockRefusal{false, FileError{code, not_regular}});
    };
    // Without blocking: a FIFO put in its place must not hang the open. A lock file another
    // user made may be read-only to us; flock works on either.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666));
    // If this second open fails too, its errno still reaches refused(): assigning over an empty Fd
    // closes nothing, so no call comes between.
    if (!fd.valid() && errno == EACCES) fd = Fd(::open(path.c_str(), O_RDONLY | kFlags));
    if (!fd.valid()) return refused(errno);
    const auto info = info_of(fd.get());
    if (!info) return refused(info.error().code);
    if (!info->regular) return refused(0, true);
    for (;;) {
      // A flock belongs to the open file, not to the process, so the descriptor moves into the
      // FileLock: closing it here would drop the lock.
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return FileLock(std::move(fd), *info);
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return std::unexpected(LockRefusal{true, FileError{errno}});
      return refused(errno);
    }
  }
};

}  // namespace

std::string FileError::text() const {
  return not_regular ? "not a regular file" : system_error_text(code);
}

bool same_file(const FileInfo& a, const FileInfo& b) {
  // Inode numbers are unique only within one device, so both must match. Two hard links to one
  // inode count as the same file.
  return a.device == b.device && a.inode == b.inode;
}

FileSystem& posix_file_system() {
  static PosixFileSystem files;
  return files;
}

std::expected<std::size_t, FileError> read_up_to(ReadableFile& file, std::uint64_t offset,
                                                 std::span<char> into) {
  std::size_t length = 0;
  while (length < into.size()) {
    auto got = file.read_at(offset + length, into.subspan(length));
    if (!got) return std::unexpected(got.error());
    // The end of the file is not an error: reading 8 bytes from offset 4 of a 10-byte file returns
    // 6, so callers must compare the length with what they asked for.
    if (*got == 0) break;
    length += *got;
  }
  return length;
}

std::expected<std::uint64_t, FileError> read_pieces(
    ReadableFile& file, const std::function<bool(std::string_view)>& take) {
  // The buffer is reused for each piece, so the view given to `take` holds good only during that
  // call.
  char chunk[1 << 16];
  std::uint64_t offset = 0;
  for (;;) {
    auto got = file.read_at(offset, chunk);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return offset;
    // Moved on before `take` is asked, so when it returns false the result includes the piece it
    // stopped at.
    offset += *got;
    if (!take(std::string_view(chunk, *got))) return offset;
  }
}

}  // namespace files
