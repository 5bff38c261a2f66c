// A file system for tests that passes every call to the real one, but can fail the Nth call
// and can simulate a power loss: every byte written and not synced is lost, and every name made
// or changed in a folder that was not synced since is undone. kill -9 cannot show either, as the
// kernel's page cache survives it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.hpp"

namespace test_support {

class FaultFileSystem final : public files::FileSystem {
 public:
  explicit FaultFileSystem(files::FileSystem& real = files::posix_file_system());
  ~FaultFileSystem() override;

  // Calls are counted from 1 across every operation (opening, each append, sync, close,
  // rename, folder sync, info, lock, ...); call `n` fails with `error` and does nothing.
  void fail_call(int n, int error = EIO);
  // Every call of this kind fails with `error` from now on ("lock", "sync", "sync_folder", ...).
  void fail_every(std::string kind, int error);
  // The kinds of the calls made so far, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  // Runs after each successful sync of a file: between a save's sync and its rename.
  void after_sync(std::function<void()> hook) { after_sync_ = std::move(hook); }

  // The power goes off: files written through here lose what was not synced, and names made,
  // replaced or removed in a folder not synced since are as they were before.
  void lose_unsynced();

  std::expected<std::unique_ptr<files::ReadableFile>, files::FileError> open_regular(
      const std::filesystem::path& path) override;
  std::expected<std::unique_ptr<files::WritableFile>, files::FileError> create_exclusive(
      const std::filesystem::path& path, unsigned mode) override;
  std::expected<void, files::FileError> rename(const std::filesystem::path& from,
                                               const std::filesystem::path& to) override;
  std::expected<void, files::FileError> remove(const std::filesystem::path& path) override;
  std::expected<void, files::FileError> sync_folder(const std::filesystem::path& folder) override;
  std::expected<files::FileInfo, files::FileError> info(const std::filesystem::path& path) override;
  std::expected<files::FileLock, files::LockRefusal> lock(
      const std::filesystem::path& path) override;

  // What a written file has reached so far; shared with its WritableFile.
  struct Written {
    std::filesystem::path path;  // where it is now (renames follow it)
    std::uint64_t size = 0;
    std::uint64_t synced = 0;
  };
  // A name made, replaced or removed that its folder's sync has not yet made lasting.
  struct NameChange {
    enum Kind { Created, Renamed, Removed } kind;
    std::filesystem::path path;                 // created or removed; the rename's target
    std::filesystem::path from;                 // the rename's source
    std::optional<std::string> replaced_bytes;  // what was at `path` before, if anything
  };

  // Whether call number calls().size() + 1 of `kind` is to fail; counts it either way.
  std::optional<files::FileError> next_call(const std::string& kind);
  void synced(const std::shared_ptr<Written>& file);

 private:
  files::FileSystem& real_;
  std::vector<std::string> calls_;
  int fail_at_ = 0;
  int fail_error_ = 0;
  std::string fail_every_kind_;
  int fail_every_error_ = 0;
  std::function<void()> after_sync_;
  std::vector<std::shared_ptr<Written>> written_;
  std::vector<NameChange> unsynced_names_;
};

}  // namespace test_support
