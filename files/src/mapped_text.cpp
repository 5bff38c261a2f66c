// Mapping a file's text: one anonymous reservation holds the room before the text, the text and
// the room after it; the file's whole pages are mapped over its middle, read-only and private
// (and populated at once: a parser reads every byte, and one call maps them far more cheaply
// than a fault per page), and its last partial page is read into the reservation, where the
// room after it is writable zeros.
#include "files/mapped_text.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "bus_guard.hpp"

namespace files {

namespace {

std::size_t round_up(std::size_t n, std::size_t page) { return (n + page - 1) / page * page; }

}  // namespace

MappedText::MappedText(MappedText&& other) noexcept
    : region_(std::exchange(other.region_, nullptr)),
      region_size_(std::exchange(other.region_size_, 0)),
      text_(std::exchange(other.text_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guard_(std::exchange(other.guard_, -1)),
      tail_short_(std::exchange(other.tail_short_, false)) {}

MappedText& MappedText::operator=(MappedText&& other) noexcept {
  if (this != &other) {
    release();
    region_ = std::exchange(other.region_, nullptr);
    region_size_ = std::exchange(other.region_size_, 0);
    text_ = std::exchange(other.text_, nullptr);
    size_ = std::exchange(other.size_, 0);
    guard_ = std::exchange(other.guard_, -1);
    tail_short_ = std::exchange(other.tail_short_, false);
  }
  return *this;
}

MappedText::~MappedText() { release(); }

void MappedText::release() {
  detail::stop_watching(guard_);
  guard_ = -1;
  if (region_ != nullptr) ::munmap(region_, region_size_);
  region_ = nullptr;
}

std::expected<MappedText, FileError> ReadableFile::map_text(std::size_t, std::size_t) {
  return std::unexpected(FileError{ENOTSUP});
}

bool MappedText::cut_short() const { return tail_short_ || detail::range_was_cut(guard_); }

std::expected<MappedText, FileError> MappedText::map(int fd, std::size_t size, std::size_t before,
                                                     std::size_t after) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t front = round_up(before, page);
  const std::size_t whole = size / page * page;
  const std::size_t tail = size - whole;
  MappedText mapped;
  mapped.region_size_ = front + whole + round_up(tail + after, page);
  void* region = ::mmap(nullptr, mapped.region_size_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return std::unexpected(FileError{errno});
  mapped.region_ = static_cast<char*>(region);
  mapped.text_ = mapped.region_ + front;
  mapped.size_ = size;
  if (whole > 0) {
    mapped.guard_ = detail::watch_mapped_range(mapped.text_, mapped.text_ + whole);
    if (mapped.guard_ < 0) return std::unexpected(FileError{ENOTSUP});
    void* file =
        ::mmap(mapped.text_, whole, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0);
    if (file == MAP_FAILED) return std::unexpected(FileError{errno});
  }
  for (std::size_t got = 0; got < tail;) {
    const ssize_t n =
        ::pread(fd, mapped.text_ + whole + got, tail - got, static_cast<off_t>(whole + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(FileError{errno});
    if (n == 0) {
      mapped.tail_short_ = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return mapped;
}

}  // namespace files
