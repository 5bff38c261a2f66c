// Whole-file reading with the operating system's error kept, so callers can word it the way
// their messages need ("Open settings file failed : NotFound", "... (os error 2)").
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "files/file_system.hpp"

namespace quorvale {

struct ReadFailure {
  bool opening;  // true: the file could not be opened; false: it opened but reading failed
  int code;      // errno (0 for a file that is not a regular file)
  bool not_regular = false;  // a FIFO, a device or a folder: refused before any byte is read
};

// Only a regular file is read (the file system refuses a FIFO or a device unread).
std::expected<std::string, ReadFailure> read_whole_file(
    const std::filesystem::path& path, files::FileSystem& file_system = files::posix_file_system());

// The error's kind as one word: NotFound, PermissionDenied, IsADirectory, ...
std::string error_kind(int code);

// The system's text with its number: "No such file or directory (os error 2)".
std::string describe_os_error(int code);

}  // namespace quorvale
