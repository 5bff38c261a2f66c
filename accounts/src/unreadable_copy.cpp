// Every start with the same unreadable file would otherwise write another full copy of it, so
// the folder is searched for a copy with the same bytes first.
#include "ledger/unreadable_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "ledger/file_io.hpp"
#include "ledger/folder.hpp"

namespace ledger {

namespace {

// Whether the regular file at `path` holds exactly `bytes`. Anything that cannot be read, or
// is not a regular file, does not match.
bool holds_exactly(const std::filesystem::path& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) != bytes.size()) {
    return false;
  }
  char chunk[1 << 16];
  std::size_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fd.get(), chunk, sizeof chunk, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return offset == bytes.size();
    const auto length = static_cast<std::size_t>(got);
    if (offset + length > bytes.size() || std::memcmp(chunk, bytes.data() + offset, length) != 0) {
      return false;
    }
    offset += length;
  }
}

std::optional<std::filesystem::path> earlier_copy(const std::filesystem::path& file,
                                                  std::string_view bytes) {
  const std::string file_name = file.filename().string();
  const std::string prefix = file_name + ".unreadable-";
  const std::filesystem::path folder =
      file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  for (const std::string& name : folder_entry_names(folder)) {
    if (!name.starts_with(prefix)) continue;
    // Named as a new copy would be, so the console line reads the same either way.
    const std::filesystem::path copy(file.string() + name.substr(file_name.size()));
    if (holds_exactly(copy, bytes)) return copy;
  }
  return std::nullopt;
}

std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "unknown-time";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  }
  return stamp;
}

}  // namespace

std::expected<KeptCopy, std::string> keep_unreadable_copy(const std::filesystem::path& file,
                                                          std::string_view bytes) {
  if (auto earlier = earlier_copy(file, bytes)) return KeptCopy{std::move(*earlier), true};

  const std::string base = file.string() + ".unreadable-" + local_stamp();
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return std::unexpected(name + ": " + system_error_text(errno));
    }
    auto written = write_all(fd.get(), bytes);
    if (written) written = sync_file(fd.get());
    if (written) written = fd.close();
    if (!written) {
      ::unlink(name.c_str());
      return std::unexpected(name + ": " + written.error());
    }
    // The new name too must survive a crash: the caller goes on to replace the original.
    if (auto synced = sync_folder(file.parent_path()); !synced) {
      ::unlink(name.c_str());
      return std::unexpected(name + ": " + synced.error());
    }
    return KeptCopy{std::filesystem::path(name), false};
  }
  return std::unexpected(base + ": " + system_error_text(EEXIST));
}

}  // namespace ledger
