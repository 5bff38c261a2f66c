// Every start with the same unreadable file would otherwise write another full copy of it, so
// the folder is searched for a copy with the same bytes first.
#include "ledger/unreadable_copy.hpp"

#include <cerrno>
#include <ctime>
#include <optional>

#include "files/file_system.hpp"
#include "ledger/folder.hpp"

namespace ledger {

namespace {

// Whether the regular file at `path` holds exactly `bytes`. Anything that cannot be read, or
// is not a regular file, does not match.
bool holds_exactly(files::FileSystem& file_system, const std::filesystem::path& path,
                   std::string_view bytes) {
  auto file = file_system.open_regular(path);
  if (!file || static_cast<std::size_t>((*file)->opened().size) != bytes.size()) return false;
  std::size_t offset = 0;
  bool same = true;
  const auto read = files::read_pieces(**file, [&](std::string_view piece) {
    same = offset + piece.size() <= bytes.size() && bytes.substr(offset, piece.size()) == piece;
    offset += piece.size();
    return same;
  });
  return read && same && offset == bytes.size();
}

std::optional<std::filesystem::path> earlier_copy(files::FileSystem& file_system,
                                                  const std::filesystem::path& file,
                                                  std::string_view bytes) {
  const std::string file_name = file.filename().string();
  const std::string prefix = file_name + ".unreadable-";
  const std::filesystem::path folder =
      file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  for (const std::string& name : folder_entry_names(folder)) {
    if (!name.starts_with(prefix)) continue;
    // Named as a new copy would be, so the console line reads the same either way.
    const std::filesystem::path copy(file.string() + name.substr(file_name.size()));
    if (holds_exactly(file_system, copy, bytes)) return copy;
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
                                                          std::string_view bytes,
                                                          files::FileSystem& file_system) {
  if (auto earlier = earlier_copy(file_system, file, bytes))
    return KeptCopy{std::move(*earlier), true};

  const std::string base = file.string() + ".unreadable-" + local_stamp();
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    auto created = file_system.create_exclusive(name, 0600);
    if (!created) {
      if (created.error().code == EEXIST) continue;
      return std::unexpected(name + ": " + created.error().text());
    }
    files::WritableFile& copy = **created;
    auto written = copy.append(bytes);
    if (written) written = copy.sync();
    if (written) written = copy.close();
    // The new name too must survive a crash: the caller goes on to replace the original.
    if (written) written = file_system.sync_folder(file.parent_path());
    if (!written) {
      (void)file_system.remove(name);
      return std::unexpected(name + ": " + written.error().text());
    }
    return KeptCopy{std::filesystem::path(name), false};
  }
  return std::unexpected(base + ": " + files::system_error_text(EEXIST));
}

}  // namespace ledger
