#include "books_file/file_stamp.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "ledger/file_io.hpp"

namespace quorvale {

namespace {

static_assert(sizeof(crypto_generichash_state) <= 384 && alignof(crypto_generichash_state) <= 64,
              "the digest state fits its buffer");

// How far apart two writes must be for the file system to give them different times: the
// kernel's clock tick on file systems that keep nanoseconds, two seconds on the coarsest (FAT)
// that keep whole seconds (a file whose times have no nanoseconds at all is taken to be there).
constexpr std::chrono::milliseconds kFineGranularity{20};
constexpr std::chrono::milliseconds kCoarseGranularity{2000};

crypto_generichash_state* state_of(unsigned char* bytes) {
  return reinterpret_cast<crypto_generichash_state*>(bytes);
}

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

FileStamp from_stat(const struct stat& info) {
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modified = info.st_mtim;
  stamp.changed = info.st_ctim;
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

DigestBuilder::DigestBuilder() {
  static const bool ready = sodium_init() >= 0;  // picks this processor's code; idempotent
  (void)ready;
  crypto_generichash_init(state_of(state_), nullptr, 0, std::tuple_size_v<ContentDigest>);
}

void DigestBuilder::add(std::string_view bytes) {
  crypto_generichash_update(state_of(state_), reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size());
  size_ += bytes.size();
}

ContentDigest DigestBuilder::finish() {
  ContentDigest digest{};
  crypto_generichash_final(state_of(state_), digest.data(), digest.size());
  return digest;
}

std::optional<FileStamp> stat_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return from_stat(info);
}

bool same_state(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

std::optional<FileStamp> stamp_file(const std::filesystem::path& path, int* error) {
  const auto fail = [&] {
    if (error != nullptr) *error = errno;
    return std::nullopt;
  };
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return fail();
  const ledger::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail();
  DigestBuilder digest;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    digest.add(std::string_view(chunk, static_cast<std::size_t>(got)));
  }
  struct stat after {};
  if (::fstat(fd.get(), &after) != 0) return fail();
  FileStamp stamp = from_stat(after);
  // Bytes read while the file was changing belong to no one state of it.
  if (same_state(from_stat(before), stamp) &&
      digest.size() == static_cast<std::uint64_t>(after.st_size)) {
    stamp.digest = digest.finish();
  }
  return stamp;
}

FileStamp stamp_written(const std::filesystem::path& path, const ContentDigest& digest,
                        std::uint64_t size) {
  struct stat info {};
  FileStamp stamp;
  if (::stat(path.c_str(), &info) == 0) {
    stamp = from_stat(info);
  } else {
    stamp.size = static_cast<off_t>(size);  // identity unknown: the next check compares content
    stamp.taken = now();
  }
  stamp.digest = digest;
  return stamp;
}

bool unchanged_since(const std::filesystem::path& path, std::optional<FileStamp>& kept) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Nothing there to replace; and a folder that cannot be looked into fails the save itself.
    return true;
  }
  if (!kept) return false;  // a file appeared where there was none
  const FileStamp current = from_stat(info);
  if (same_state(current, *kept) && !suspect(*kept)) return true;
  if (current.size != kept->size || !kept->digest) return false;
  auto fresh = stamp_file(path);
  if (!fresh || !fresh->digest || *fresh->digest != *kept->digest) return false;
  kept = std::move(*fresh);
  return true;
}

}  // namespace quorvale
