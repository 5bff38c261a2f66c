#include "books_file/file_stamp.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quorvale {

namespace {

static_assert(sizeof(XXH3_state_t) <= 640 && alignof(XXH3_state_t) <= 64,
              "the digest state fits its buffer");

// How far apart two writes must be for the file system to give them different times: the
// kernel's clock tick on file systems that keep nanoseconds, two seconds on the coarsest (FAT)
// that keep whole seconds (a file whose times have no nanoseconds at all is taken to be there).
constexpr std::chrono::milliseconds kFineGranularity{20};
constexpr std::chrono::milliseconds kCoarseGranularity{2000};

XXH3_state_t* state_of(unsigned char* bytes) { return reinterpret_cast<XXH3_state_t*>(bytes); }

timespec now() {
  timespec time{};
  ::clock_gettime(CLOCK_REALTIME, &time);
  return time;
}

std::chrono::nanoseconds since_epoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FileStamp from_info(const files::FileInfo& info) {
  FileStamp stamp;
  stamp.device = info.device;
  stamp.inode = info.inode;
  stamp.size = info.size;
  stamp.modified = info.modified;
  stamp.changed = info.changed;
  stamp.taken = now();
  return stamp;
}

// Every write moves the modification time to the current tick, so once a stamp is taken a tick
// after it, any later write shows. A stamp taken within the tick of the file's last write (a
// save a moment ago) cannot vouch for the content alone: it is compared before the file is
// replaced.
bool suspect(const FileStamp& stamp) {
  const bool whole_seconds = stamp.modified.tv_nsec == 0 && stamp.changed.tv_nsec == 0;
  const auto granularity = whole_seconds ? kCoarseGranularity : kFineGranularity;
  return since_epoch(stamp.taken) < since_epoch(stamp.modified) + granularity;
}

}  // namespace

DigestBuilder::DigestBuilder() { XXH3_128bits_reset(state_of(state_)); }

void DigestBuilder::add(std::string_view bytes) {
  XXH3_128bits_update(state_of(state_), bytes.data(), bytes.size());
  size_ += bytes.size();
}

ContentDigest DigestBuilder::finish() {
  XXH128_canonical_t canonical{};
  XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_of(state_)));
  ContentDigest digest{};
  static_assert(sizeof canonical.digest == std::tuple_size_v<ContentDigest>);
  std::memcpy(digest.data(), canonical.digest, digest.size());
  return digest;
}

std::optional<FileStamp> stat_file(const std::filesystem::path& path,
                                   files::FileSystem& file_system) {
  const auto info = file_system.info(path);
  if (!info) return std::nullopt;
  return from_info(*info);
}

bool same_state(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

std::optional<FileStamp> stamp_file(const std::filesystem::path& path, int* error,
                                    files::FileSystem& file_system) {
  const auto fail = [&](const files::FileError& failure) {
    if (error != nullptr) *error = failure.not_regular ? EINVAL : failure.code;
    return std::nullopt;
  };
  const auto before = file_system.info(path);
  if (!before) return fail(before.error());
  auto file = file_system.open_regular(path);
  if (!file) return fail(file.error());
  DigestBuilder digest;
  const auto read = files::read_pieces(**file, [&](std::string_view piece) {
    digest.add(piece);
    return true;
  });
  if (!read) return fail(read.error());
  const auto after = (*file)->current();
  if (!after) return fail(after.error());
  FileStamp stamp = from_info(*after);
  // Bytes read while the file was changing belong to no one state of it.
  if (same_state(from_info(*before), stamp) &&
      digest.size() == static_cast<std::uint64_t>(after->size)) {
    stamp.digest = digest.finish();
  }
  return stamp;
}

FileStamp stamp_written(const std::filesystem::path& path, const ContentDigest& digest,
                        std::uint64_t size, files::FileSystem& file_system) {
  FileStamp stamp;
  if (const auto info = file_system.info(path)) {
    stamp = from_info(*info);
  } else {
    stamp.size = static_cast<off_t>(size);  // identity unknown: the next check compares content
    stamp.taken = now();
  }
  stamp.digest = digest;
  return stamp;
}

bool unchanged_since(const std::filesystem::path& path, std::optional<FileStamp>& kept,
                     files::FileSystem& file_system) {
  const auto info = file_system.info(path);
  if (!info) {
    // Nothing there to replace; and a folder that cannot be looked into fails the save itself.
    return true;
  }
  if (!kept) return false;  // a file appeared where there was none
  const FileStamp current = from_info(*info);
  if (same_state(current, *kept) && !suspect(*kept)) return true;
  if (current.size != kept->size || !kept->digest) return false;
  auto fresh = stamp_file(path, nullptr, file_system);
  if (!fresh || !fresh->digest || *fresh->digest != *kept->digest) return false;
  kept = std::move(*fresh);
  return true;
}

}  // namespace quorvale
