// The one owner of file access: every read of a regular file, every new file, sync, rename and
// lock goes through a FileSystem, so a test can put one in that fails any call or forgets what
// was never synced. The program uses posix_file_system(); nothing else calls open(2) on files.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "files/file_io.hpp"

namespace files {

// Why a file operation failed: the system's error number, or a path that names something
// other than a regular file (a FIFO, a device, a folder), refused before any byte moved.
struct FileError {
  int code = 0;  // errno; 0 for not_regular
  bool not_regular = false;
  // The system's text ("No such file or directory"), or "not a regular file".
  std::string text() const;
};

// What stat(2) says of a file, as far as anyone here needs it.
struct FileInfo {
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;  // names the file has (hard links)
  off_t size = 0;
  timespec modified{};  // mtime
  timespec changed{};   // ctime
  bool regular = false;
  bool folder = false;
  unsigned permissions = 0;  // the mode's 07777 bits
};

bool same_file(const FileInfo& a, const FileInfo& b);  // one device and inode

class MappedText;  // files/mapped_text.hpp

// A regular file open for reading.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file as it was when opened.
  virtual const FileInfo& opened() const = 0;
  // Up to into.size() bytes from `offset`; 0 at the end. Interruptions are retried.
  virtual std::expected<std::size_t, FileError> read_at(std::uint64_t offset,
                                                        std::span<char> into) = 0;
  // The open file as it is now.
  virtual std::expected<FileInfo, FileError> current() = 0;
  // The file's bytes as opened, mapped rather than read, with `before` and `after` writable
  // bytes around them (MappedText). ENOTSUP where this file is not mapped: read it instead.
  virtual std::expected<MappedText, FileError> map_text(std::size_t before, std::size_t after);
};

// A file this process just created, open for writing from its start.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Appends every byte (short writes and interruptions retried).
  virtual std::expected<void, FileError> append(std::string_view bytes) = 0;
  // Exactly these permission bits, whatever the umask.
  virtual std::expected<void, FileError> set_mode(unsigned mode) = 0;
  // Flushes the data to disk: until then a power loss may take any of it.
  virtual std::expected<void, FileError> sync() = 0;
  // Closing may report an error (a full disk on some file systems surfaces only here).
  virtual std::expected<void, FileError> close() = 0;
};

// An exclusive lock held on a file until this object goes (the kernel also drops it when the
// process ends, however it ends).
class FileLock {
 public:
  FileLock() = default;
  FileLock(Fd fd, const FileInfo& info) : fd_(std::move(fd)), info_(info) {}
  bool held() const { return fd_.valid(); }
  const FileInfo& info() const { return info_; }  // the locked file, when it was locked

 private:
  Fd fd_;  // closing the last descriptor of the lock file releases the lock
  FileInfo info_;
};

struct LockRefusal {
  bool held_elsewhere = false;  // another open file description holds it: wait or give up
  FileError error;              // otherwise why the lock cannot be taken at all
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path` only if it is a regular file: it is opened without blocking (a FIFO with no
  // writer would wait forever, a device might never end) and checked before any byte is read.
  virtual std::expected<std::unique_ptr<ReadableFile>, FileError> open_regular(
      const std::filesystem::path& path) = 0;
  // Creates a new file with `mode` (less the umask), never replacing one (EEXIST).
  virtual std::expected<std::unique_ptr<WritableFile>, FileError> create_exclusive(
      const std::filesystem::path& path, unsigned mode) = 0;
  virtual std::expected<void, FileError> rename(const std::filesystem::path& from,
                                                const std::filesystem::path& to) = 0;
  virtual std::expected<void, FileError> remove(const std::filesystem::path& path) = 0;
  // Flushes the folder's entries to disk, so names just made or changed in it survive a power
  // loss. An empty path is the current folder.
  virtual std::expected<void, FileError> sync_folder(const std::filesystem::path& folder) = 0;
  // What is at `path`, symbolic links followed.
  virtual std::expected<FileInfo, FileError> info(const std::filesystem::path& path) = 0;
  // Takes the exclusive lock of the file at `path` without waiting, creating the file if need
  // be. A symbolic link is never followed and anything but a regular file is refused, so the
  // lock always sits on a file of its own.
  virtual std::expected<FileLock, LockRefusal> lock(const std::filesystem::path& path) = 0;
};

// The operating system's files.
FileSystem& posix_file_system();

// Fills `into` from `offset` as far as the file goes; the number of bytes read (fewer only at
// the file's end).
std::expected<std::size_t, FileError> read_up_to(ReadableFile& file, std::uint64_t offset,
                                                 std::span<char> into);

// Reads the file from its start to its end, handing each piece to `take`, which returns false
// to stop early. The number of bytes handed over.
std::expected<std::uint64_t, FileError> read_pieces(
    ReadableFile& file, const std::function<bool(std::string_view)>& take);

}  // namespace files
