/*
 * Runs each operation through next_call, which records it and either returns an injected error,
 * leaving the real file system untouched, or lets it through. Successful calls leave a trail: a
 * shared Written counts a created file's bytes, and a journal keeps name changes in order. Syncs
 * mark bytes and drop journal entries, and lose_unsynced undoes what remains on the real disk.
 * Files opened for reading are handed out unwrapped, so their reads are not counted.
 */
#include "test_support/fault_file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <ranges>

#include "test_support/files.hpp"

namespace test_support {

namespace {

namespace fs = std::filesystem;

// Gives the parent folder in one comparable form, so different spellings of it match. A bare name
// has an empty parent, read as "."; if resolving fails, the parent is kept as written.
fs::path folder_of(const fs::path& path) {
  std::error_code error;
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  fs::path resolved = fs::weakly_canonical(parent, error);
  return error ? parent : resolved;
}

std::optional<std::string> bytes_at(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  return read_file(path);
}

// Keeps a reference to its FaultFileSystem, which must outlive it.
class FaultWritableFile final : public files::WritableFile {
 public:
  FaultWritableFile(FaultFileSystem& owner, std::unique_ptr<files::WritableFile> real,
                    std::shared_ptr<FaultFileSystem::Written> written)
      : owner_(owner), real_(std::move(real)), written_(std::move(written)) {}

  std::expected<void, files::FileError> append(std::string_view bytes) override {
    if (auto fault = owner_.next_call("append")) return std::unexpected(*fault);
    auto appended = real_->append(bytes);
    if (appended) written_->size += bytes.size();
    return appended;
  }
  std::expected<void, files::FileError> set_mode(unsigned mode) override {
    if (auto fault = owner_.next_call("set_mode")) return std::unexpected(*fault);
    return real_->set_mode(mode);
  }
  std::expected<void, files::FileError> sync() override {
    if (auto fault = owner_.next_call("sync")) return std::unexpected(*fault);
    auto synced = real_->sync();
    if (synced) owner_.synced(written_);
    return synced;
  }
  std::expected<void, files::FileError> close() override {
    if (auto fault = owner_.next_call("close")) return std::unexpected(*fault);
    return real_->close();
  }

 private:
  FaultFileSystem& owner_;
  std::unique_ptr<files::WritableFile> real_;
  std::shared_ptr<FaultFileSystem::Written> written_;
};

}  // namespace

FaultFileSystem::FaultFileSystem(files::FileSystem& real) : real_(real) {}
FaultFileSystem::~FaultFileSystem() = default;

// n counts from this object's first call, not from now: after 5 calls, 6 fails the next one and 5
// fails none.
void FaultFileSystem::fail_call(int n, int error) {
  fail_at_ = n;
  fail_error_ = error;
}

void FaultFileSystem::fail_every(std::string kind, int error) {
  fail_every_kind_ = std::move(kind);
  fail_every_error_ = error;
}

// A failed call is recorded too and takes up a number. Numbers start at 1, so a fail_at_ of 0
// matches none; when both rules apply, the numbered one's error wins.
std::optional<files::FileError> FaultFileSystem::next_call(const std::string& kind) {
  calls_.push_back(kind);
  if (static_cast<int>(calls_.size()) == fail_at_) return files::FileError{fail_error_};
  if (!fail_every_kind_.empty() && kind == fail_every_kind_) {
    return files::FileError{fail_every_error_};
  }
  return std::nullopt;
}

// Marks the bytes before running the hook, so a hook that calls lose_unsynced finds this sync
// done.
void FaultFileSystem::synced(const std::shared_ptr<Written>& file) {
  file->synced = file->size;
  if (after_sync_) after_sync_();
}

std::expected<std::unique_ptr<files::ReadableFile>, files::FileError> FaultFileSystem::open_regular(
    const fs::path& path) {
  if (auto fault = next_call("open_regular")) return std::unexpected(*fault);
  return real_.open_regular(path);
}

std::expected<std::unique_ptr<files::WritableFile>, files::FileError>
FaultFileSystem::create_exclusive(const fs::path& path, unsigned mode) {
  if (auto fault = next_call("create_exclusive")) return std::unexpected(*fault);
  auto created = real_.create_exclusive(path, mode);
  if (!created) return std::unexpected(created.error());
  auto written = std::make_shared<Written>(Written{path, 0, 0});
  written_.push_back(written);
  unsynced_names_.push_back({NameChange::Created, path, {}, std::nullopt});
  return std::make_unique<FaultWritableFile>(*this, std::move(*created), std::move(written));
}

std::expected<void, files::FileError> FaultFileSystem::rename(const fs::path& from,
                                                              const fs::path& to) {
  if (auto fault = next_call("rename")) return std::unexpected(*fault);
  // Read first, because a successful rename destroys the target's old bytes.
  std::optional<std::string> replaced = bytes_at(to);
  auto renamed = real_.rename(from, to);
  if (!renamed) return renamed;
  // lose_unsynced finds files by path, so the record must follow the move. Paths are compared as
  // spelled.
  for (const auto& file : written_) {
    if (file->path == from) file->path = to;
  }
  unsynced_names_.push_back({NameChange::Renamed, to, from, std::move(replaced)});
  return renamed;
}

std::expected<void, files::FileError> FaultFileSystem::remove(const fs::path& path) {
  if (auto fault = next_call("remove")) return std::unexpected(*fault);
  std::optional<std::string> removed = bytes_at(path);
  auto gone = real_.remove(path);
  if (gone) unsynced_names_.push_back({NameChange::Removed, path, {}, std::move(removed)});
  return gone;
}

std::expected<void, files::FileError> FaultFileSystem::sync_folder(const fs::path& folder) {
  if (auto fault = next_call("sync_folder")) return std::unexpected(*fault);
  auto synced = real_.sync_folder(folder);
  if (!synced) return synced;
  // folder_of takes the parent, so a made-up name is added to get the folder itself.
  const fs::path which = folder_of(folder / "entry");
  std::erase_if(unsynced_names_, [&](const NameChange& change) {
    return folder_of(change.path) == which &&
           (change.kind != NameChange::Renamed || folder_of(change.from) == which);
  });
  return synced;
}

std::expected<files::FileInfo, files::FileError> FaultFileSystem::info(const fs::path& path) {
  if (auto fault = next_call("info")) return std::unexpected(*fault);
  return real_.info(path);
}

std::expected<files::FileLock, files::LockRefusal> FaultFileSystem::lock(const fs::path& path) {
  if (auto fault = next_call("lock")) return std::unexpected(files::LockRefusal{false, *fault});
  return real_.lock(path);
}

void FaultFileSystem::lose_unsynced() {
  std::error_code ignored;
  // Cuts each file to its synced length, 120 bytes with 100 synced becoming 100. This comes before
  // the names are undone, while the recorded paths still hold.
  for (const auto& file : written_) {
    if (fs::is_regular_file(file->path, ignored) &&
        fs::file_size(file->path, ignored) > file->synced) {
      fs::resize_file(file->path, file->synced, ignored);
    }
  }
  // Newest first, as each undo expects the folder that change left. After creating t and renaming
  // it to f, f moves back to t and then t is removed; oldest first would leave t behind.
  for (const NameChange& change : std::views::reverse(unsynced_names_)) {
    switch (change.kind) {
      case NameChange::Created: fs::remove(change.path, ignored); break;
      case NameChange::Renamed:
        fs::rename(change.path, change.from, ignored);
        if (change.replaced_bytes) (void)write_file(change.path, *change.replaced_bytes);
        break;
      case NameChange::Removed:
        if (change.replaced_bytes) (void)write_file(change.path, *change.replaced_bytes);
        break;
    }
  }
  written_.clear();
  unsynced_names_.clear();
}

}  // namespace test_support
