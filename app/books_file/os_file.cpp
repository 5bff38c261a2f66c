/*
 * Reads a regular file into one string and turns errno values into text. A failed read gives a
 * ReadFailure, whose code can go to error_kind for one word or to describe_os_error for the
 * system's sentence.
 */
#include "books_file/os_file.hpp"

#include <cerrno>

#include "files/file_io.hpp"

namespace quorvale {

std::expected<std::string, ReadFailure> read_whole_file(const std::filesystem::path& path,
                                                        files::FileSystem& file_system) {
  auto file = file_system.open_regular(path);
  if (!file) {
    const files::FileError& error = file.error();
    // Tested before the general case: a refused file is reported with code 0 and not as an opening
    // failure, whatever code the error holds.
    if (error.not_regular) return std::unexpected(ReadFailure{false, 0, true});
    return std::unexpected(ReadFailure{true, error.code});
  }
  std::string content;
  // Only a hint to avoid regrowth; append still enlarges the string if more bytes arrive.
  content.reserve(static_cast<std::size_t>((*file)->opened().size));
  const auto read = files::read_pieces(**file, [&](std::string_view piece) {
    content.append(piece);
    return true;
  });
  // The pieces gathered so far are dropped, so callers never get part of a file.
  if (!read) return std::unexpected(ReadFailure{false, read.error().code});
  return content;
}

std::string error_kind(int code) {
  switch (code) {
    case ENOENT: return "NotFound";
    case EACCES:
    case EPERM: return "PermissionDenied";
    case EISDIR: return "IsADirectory";
    case ENOTDIR: return "NotADirectory";
    case ELOOP: return "FilesystemLoop";
    case ENAMETOOLONG: return "InvalidFilename";
    case EEXIST: return "AlreadyExists";
    case ENOSPC: return "StorageFull";
    case EROFS: return "ReadOnlyFilesystem";
    case EINTR: return "Interrupted";
    case ENOMEM: return "OutOfMemory";
    default: return "Uncategorized";
  }
}

std::string describe_os_error(int code) {
  return files::system_error_text(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace quorvale
