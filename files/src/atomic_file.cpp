// Atomic file replacement on POSIX: the content goes to a temporary file in the target's
// folder (so the rename stays on one file system), is flushed to disk, then renamed over the
// target. Until the rename the old file is untouched; after it the new one is complete.
#include "files/atomic_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "files/file_io.hpp"
#include "files/file_system.hpp"

namespace files {

namespace {

class FileSinkOf final : public FileSink {
 public:
  explicit FileSinkOf(WritableFile& file) : file_(file) {}
  std::expected<void, std::string> write(std::string_view bytes) override {
    auto written = file_.append(bytes);
    if (!written) return std::unexpected(written.error().text());
    return {};
  }

 private:
  WritableFile& file_;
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

// Closed and removed again unless renamed into place, also when the content writer throws
// (out of memory), so no temporary is left behind.
struct Temporary {
  FileSystem& files;
  std::filesystem::path path;
  std::unique_ptr<WritableFile> file;
  bool placed = false;
  ~Temporary() {
    file.reset();
    if (!placed && !path.empty()) (void)files.remove(path);
  }
};

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& given,
                                                       const ContentWriter& content,
                                                       const AtomicWrite& how) {
  FileSystem& files = *how.file_system;
  const auto target = final_target(given);
  if (!target) return std::unexpected(target.error());
  const std::filesystem::path& path = *target;
  std::random_device seed;
  std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed());

  // Unless told otherwise, an existing file keeps its permissions and a new one gets the usual
  // 0666 less the umask.
  unsigned mode = how.mode ? *how.mode & 07777 : 0666;
  bool set_mode = how.mode.has_value();
  if (const auto existing = files.info(path)) {
    // A FIFO, a device or a folder is not replaced by a file.
    if (!existing->regular) {
      return std::unexpected(
          "Cannot replace " + path.string() + ": " +
          (existing->folder ? system_error_text(EISDIR) : "it is not a regular file"));
    }
    if (!how.mode) {
      mode = existing->permissions;
      set_mode = true;
    }
  }

  Temporary temporary{files, {}, nullptr};
  FileError open_error;
  for (int attempt = 0; attempt < 16 && !temporary.file; ++attempt) {
    temporary.path = temporary_beside(path, random);
    auto created = files.create_exclusive(temporary.path, mode);
    if (created) {
      temporary.file = std::move(*created);
      break;
    }
    open_error = created.error();
    temporary.path.clear();  // not ours to remove: someone else's, or never created
    if (open_error.code != EEXIST) break;
  }
  if (!temporary.file) {
    return std::unexpected("Cannot create a temporary file beside " + path.string() + ": " +
                           open_error.text());
  }

  if (set_mode) {
    if (auto changed = temporary.file->set_mode(mode); !changed) {
      return std::unexpected("Cannot set the permissions of " + temporary.path.string() + ": " +
                             changed.error().text());
    }
  }
  FileSinkOf sink(*temporary.file);
  if (auto written = content(sink); !written) return written;
  if (auto synced = temporary.file->sync(); !synced) {
    return std::unexpected("Cannot flush " + temporary.path.string() +
                           " to disk: " + synced.error().text());
  }
  if (auto closed = temporary.file->close(); !closed) {
    return std::unexpected("Cannot close " + temporary.path.string() + ": " +
                           closed.error().text());
  }
  if (how.before_replacing) {
    if (auto agreed = how.before_replacing(); !agreed) return agreed;
  }
  // Made before the rename: once the new file is in place nothing may fail.
  const std::filesystem::path folder = path.parent_path();
  if (auto renamed = files.rename(temporary.path, path); !renamed) {
    return std::unexpected("Cannot replace " + path.string() + ": " + renamed.error().text());
  }
  temporary.placed = true;
  // So the rename itself survives a power loss. Not reported: the new content is already in
  // place, and an error now would tell the caller the write failed.
  (void)files.sync_folder(folder);
  return {};
}

}  // namespace files
