// What a books file on disk was when this process last read or wrote it, so that a save can
// tell whether something else (a sync folder, an editor, another machine) changed it since:
// the file's identity, size and change times, and a digest of its content for the cases the
// times cannot settle (a change within the file system's time granularity, or times restored
// by the program that made the change).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "files/file_system.hpp"

namespace quorvale {

using ContentDigest = std::array<unsigned char, 16>;

// Digests content given in pieces (XXH3, 128 bits). It tells a change from a touch, not a
// forgery: whoever can write the books file can change it anyway. XXH3 reads a 600 MB file in a
// few tens of milliseconds, where BLAKE2b took the better part of a second.
class DigestBuilder {
 public:
  DigestBuilder();
  void add(std::string_view bytes);
  ContentDigest finish();
  std::uint64_t size() const { return size_; }

 private:
  alignas(64) unsigned char state_[640];
  std::uint64_t size_ = 0;
};

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};  // mtime
  timespec changed{};   // ctime: moved by any change, and no program can set it back
  timespec taken{};     // when this stamp was taken
  // The content's digest; absent when the bytes read cannot be tied to this stamp (the file
  // changed while it was being read), which makes any later difference a change.
  std::optional<ContentDigest> digest;
};

// The file's identity, size and times, without reading it (no digest).
std::optional<FileStamp> stat_file(const std::filesystem::path& path,
                                   files::FileSystem& file_system = files::posix_file_system());
// Whether two stamps describe one state of a file: identity, size and both times agree.
bool same_state(const FileStamp& a, const FileStamp& b);

// Reads the file at `path` once to stamp it. No value: there is no file there, or it cannot
// be read (errno in `error` when given).
std::optional<FileStamp> stamp_file(const std::filesystem::path& path, int* error = nullptr,
                                    files::FileSystem& file_system = files::posix_file_system());

// The stamp of a file just written with content of that digest and size; the stat is taken
// now, and where it cannot be, a stamp that makes the next check read the file.
FileStamp stamp_written(const std::filesystem::path& path, const ContentDigest& digest,
                        std::uint64_t size,
                        files::FileSystem& file_system = files::posix_file_system());

// Whether the file at `path` still holds what `kept` says (no file kept: that there is none).
// A missing file counts as unchanged: writing it replaces nothing. When the times differ
// but the content is the same (a rewrite of equal bytes, a touch), `kept` is brought up to date.
bool unchanged_since(const std::filesystem::path& path, std::optional<FileStamp>& kept,
                     files::FileSystem& file_system = files::posix_file_system());

}  // namespace quorvale
