// Atomic replacement of a file: write a temporary beside it, flush it to disk, rename it over
// the target. A crash or a full disk part-way leaves the previous file intact. The books file,
// settings.json and the updater's new executable are all written through here.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.hpp"

namespace files {

// Receives the content in pieces; `write` may be called many times.
class FileSink {
 public:
  virtual ~FileSink() = default;
  virtual std::expected<void, std::string> write(std::string_view bytes) = 0;
};

using ContentWriter = std::function<std::expected<void, std::string>(FileSink&)>;

// Runs once the new content is safely on disk, immediately before it replaces the file: the
// last moment a caller can still decline the replacement (its error is the write's error).
using BeforeReplacing = std::function<std::expected<void, std::string>()>;

struct AtomicWrite {
  FileSystem* file_system = &posix_file_system();
  // The new file's permissions; none: an existing file keeps its own and a new one gets
  // 0666 less the umask.
  std::optional<unsigned> mode;
  BeforeReplacing before_replacing;
};

// Writes the content produced by `content` to `path` atomically. A symbolic link is written
// through: the temporary goes beside the file the link finally points at and replaces that
// file, so the link stays a link. Anything there that is not a regular file (a FIFO, a device,
// a folder) is refused. The error names the reason.
// The new file's permissions are `how.mode` when given (0755 for an executable, the umask not
// applied). The file and then its folder are synced, so a power loss after success keeps the
// new content.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       const ContentWriter& content,
                                                       const AtomicWrite& how = {});

}  // namespace files
