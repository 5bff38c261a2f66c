// The POSIX basics under the FileSystem seam (file_system.hpp): an owned descriptor, whole
// writes, the system's text for an error number and a folder synced to disk, so each failure
// reads the same wherever it happens.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace files {

// The system's text for an errno value: "No such file or directory".
std::string system_error_text(int error);

// Owns a file descriptor and closes it when it goes out of scope. -1 owns nothing.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept;
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over to the caller, who closes it.
  int release() { return std::exchange(fd_, -1); }
  // Closes now so the caller sees the error (a full disk can surface only here).
  std::expected<void, std::string> close();

 private:
  int fd_ = -1;
};

// Writes every byte, retrying short writes and interruptions. The error is the system's text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// Flushes the file's data to disk. The error is the system's text.
std::expected<void, std::string> sync_file(int fd);

// Flushes a folder's entries to disk, so a file just created or renamed in it survives a
// crash. An empty path is the current folder. The error is the system's text.
std::expected<void, std::string> sync_folder(const std::filesystem::path& folder);

}  // namespace files
