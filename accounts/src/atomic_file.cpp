// Atomic file replacement on POSIX: the content goes to a temporary file in the target's
// folder (so the rename stays on one file system), is flushed to disk, then renamed over the
// target. Until the rename the old file is untouched; after it the new one is complete.
#include "ledger/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "ledger/file_io.hpp"

namespace ledger {

namespace {

class FdSink final : public FileSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  std::expected<void, std::string> write(std::string_view bytes) override {
    auto written = write_all(fd_, bytes);
    if (!written) return written;
    // Starts the disk write of this piece now, while the next one is being produced, so the
    // closing fsync waits for little more than the last piece. Only a hint: the fsync still
    // decides, and reports, whether everything reached the disk.
    ::sync_file_range(fd_, static_cast<off_t>(offset_), static_cast<off_t>(bytes.size()),
                      SYNC_FILE_RANGE_WRITE);
    offset_ += bytes.size();
    return written;
  }

 private:
  int fd_;
  std::size_t offset_ = 0;
};

// ".<name>.tmp-<16 hex digits>": hidden, beside the target, unlikely to collide.
std::filesystem::path temporary_beside(const std::filesystem::path& path, std::mt19937_64& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "." + path.filename().string() + ".tmp-";
  std::uint64_t bits = random();
  for (int i = 0; i < 16; ++i, bits >>= 4) name.push_back(kHex[bits & 0xF]);
  return path.parent_path() / name;
}

// The file a save replaces: the path itself, or for a symbolic link (books kept in a sync
// folder, say) the file it finally points at, relative links read from their own folder.
// Renaming over the link would turn it into a regular file and cut it off from its target.
std::expected<std::filesystem::path, std::string> final_target(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::unexpected("Cannot read the link " + path.string() + ": " +
                             system_error_text(errno));
    }
    target.resize(static_cast<std::size_t>(length));
    path = std::filesystem::path(target).is_absolute() ? std::filesystem::path(target)
                                                       : path.parent_path() / target;
  }
  return std::unexpected("Cannot follow the link " + path.string() + ": " +
                         system_error_text(ELOOP));
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& given,
                                                       const ContentWriter& content,
                                                       std::optional<unsigned> wanted_mode) {
  const auto target = final_target(given);
  if (!target) return std::unexpected(target.error());
  const std::filesystem::path& path = *target;
  std::random_device seed;
  std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed());

  // Unless told otherwise, an existing file keeps its permissions and a new one gets the usual
  // 0666 less the umask.
  mode_t mode = wanted_mode ? static_cast<mode_t>(*wanted_mode & 07777) : 0666;
  bool set_mode = wanted_mode.has_value();
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    // A FIFO, a device or a folder is not replaced by a file.
    if (!S_ISREG(existing.st_mode)) {
      return std::unexpected(
          "Cannot replace " + path.string() + ": " +
          (S_ISDIR(existing.st_mode) ? system_error_text(EISDIR) : "it is not a regular file"));
    }
    if (!wanted_mode) {
      mode = existing.st_mode & 07777;
      set_mode = true;
    }
  }

  // Closed and removed again unless renamed into place, also when the content writer throws
  // (out of memory), so no temporary is left behind.
  struct Temporary {
    std::filesystem::path path;
    Fd fd;
    bool placed = false;
    ~Temporary() {
      if (!placed && !path.empty()) ::unlink(path.c_str());
    }
  } temporary;
  int open_error = 0;
  for (int attempt = 0; attempt < 16 && !temporary.fd.valid(); ++attempt) {
    temporary.path = temporary_beside(path, random);
    temporary.fd =
        Fd(::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (temporary.fd.valid()) break;
    open_error = errno;
    temporary.path.clear();  // not ours to remove: someone else's, or never created
    if (open_error != EEXIST) break;
  }
  if (!temporary.fd.valid()) {
    return std::unexpected("Cannot create a temporary file beside " + path.string() + ": " +
                           system_error_text(open_error));
  }

  if (set_mode && ::fchmod(temporary.fd.get(), mode) != 0) {
    return std::unexpected("Cannot set the permissions of " + temporary.path.string() + ": " +
                           system_error_text(errno));
  }
  FdSink sink(temporary.fd.get());
  if (auto written = content(sink); !written) return written;
  if (auto synced = sync_file(temporary.fd.get()); !synced) {
    return std::unexpected("Cannot flush " + temporary.path.string() +
                           " to disk: " + synced.error());
  }
  if (auto closed = temporary.fd.close(); !closed) {
    return std::unexpected("Cannot close " + temporary.path.string() + ": " + closed.error());
  }
  // Made before the rename: once the new file is in place nothing may fail.
  const std::filesystem::path folder = path.parent_path();
  if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
    return std::unexpected("Cannot replace " + path.string() + ": " + system_error_text(errno));
  }
  temporary.placed = true;
  // So the rename itself survives a crash. Not reported: the new content is already in place,
  // and an error now would tell the caller the write failed.
  (void)sync_folder(folder);
  return {};
}

}  // namespace ledger
