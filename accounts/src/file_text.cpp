// Reading a books file for the parser. A regular file is mapped from the page cache (no copy,
// no zero-filled pages to fault in) between a page holding the leading '[' and zero pages that
// hold the closing ']' and the padding; anything else is read into a padded heap buffer.
// The app never rewrites a books file in place (saves rename a new file over it), so the
// mapped pages stay valid while they are parsed.
#include "file_text.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_io.hpp"

namespace ledger::detail {

namespace {

LoadError read_error(int error) { return LoadError{LoadFailure::CannotRead, system_error(error)}; }

std::size_t round_up(std::size_t n, std::size_t page) { return (n + page - 1) / page * page; }

}  // namespace

FileText::FileText(FileText&& other) noexcept
    : map_(other.map_),
      mapped_(other.mapped_),
      heap_(std::move(other.heap_)),
      start_(other.start_),
      length_(other.length_),
      capacity_(other.capacity_) {
  other.map_ = nullptr;
  other.mapped_ = 0;
  // A moved padded_string keeps its buffer address, so start_ stays valid.
}

FileText::~FileText() {
  if (map_ != nullptr) ::munmap(map_, mapped_);
}

std::expected<FileText, LoadError> FileText::read(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    return std::unexpected(
        LoadError{LoadFailure::CannotOpen, "Open file failed : " + system_error(errno)});
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(read_error(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(read_error(EISDIR));

  FileText file;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (S_ISREG(info.st_mode) && size > 0) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t total = page + round_up(size + 1 + simdjson::SIMDJSON_PADDING, page);
    void* area = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area != MAP_FAILED) {
      file.map_ = static_cast<char*>(area);
      file.mapped_ = total;
      char* text = file.map_ + page;
      // Read-only, so populating maps the cached pages instead of copying them.
      if (::mmap(text, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd.get(), 0) !=
          MAP_FAILED) {
        // The closing ']' goes just after the text: in the file's last page (made writable, so
        // only that page is copied) or, for a file that ends on a page boundary, in the zero
        // pages after it.
        char* last_page = text + (size - 1) / page * page;
        if (size % page != 0 && ::mprotect(last_page, page, PROT_READ | PROT_WRITE) != 0) {
          return std::unexpected(read_error(errno));
        }
        text[-1] = '[';
        text[size] = ']';
        file.start_ = text - 1;
        file.length_ = size;
        file.capacity_ = total - (page - 1);
        return file;
      }
      ::munmap(file.map_, file.mapped_);
      file.map_ = nullptr;
      file.mapped_ = 0;
    }
  }

  // Not mappable (a pipe, a special file, an empty or growing file): read to the end.
  std::size_t capacity = size > 0 ? size : 64 * 1024;
  simdjson::padded_string buffer(capacity + 2);
  std::size_t length = 0;
  if (buffer.data() == nullptr) return std::unexpected(read_error(ENOMEM));
  for (;;) {
    char* into = buffer.data() + 1 + length;
    std::size_t room = capacity - length;
    char probe[4096];
    if (room == 0) {
      // Full: a small read tells the end of the input from more to come before growing.
      into = probe;
      room = sizeof probe;
    }
    const ssize_t got = ::read(fd.get(), into, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(read_error(errno));
    if (got == 0) break;
    if (into == probe) {
      simdjson::padded_string bigger(capacity * 2 + sizeof probe + 2);
      if (bigger.data() == nullptr) return std::unexpected(read_error(ENOMEM));
      std::memcpy(bigger.data() + 1, buffer.data() + 1, length);
      std::memcpy(bigger.data() + 1 + length, probe, static_cast<std::size_t>(got));
      buffer = std::move(bigger);
      capacity = capacity * 2 + sizeof probe;
    }
    length += static_cast<std::size_t>(got);
  }
  buffer.data()[0] = '[';
  buffer.data()[length + 1] = ']';
  file.heap_ = std::move(buffer);
  file.start_ = file.heap_.data();
  file.length_ = length;
  file.capacity_ = capacity + 2 + simdjson::SIMDJSON_PADDING;
  return file;
}

}  // namespace ledger::detail
