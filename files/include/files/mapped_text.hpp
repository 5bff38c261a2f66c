// A regular file's bytes mapped for reading rather than copied, laid out for a parser that wants
// writable room before and after them: `before` bytes, the text, then `after` zero bytes. Its
// whole pages are mapped read-only and private; the part past the last whole page is read into
// ordinary memory, so nothing mapped lies past the file's end as it was measured.
//
// Should another program cut the file short while it is mapped, the pages it lost fault
// (SIGBUS) when read. Those faults are caught: the pages are replaced by zeros, reading goes on,
// and cut_short() says the text is no longer the file's.
#pragma once

#include <cstddef>
#include <expected>

#include "files/file_system.hpp"

namespace files {

class MappedText {
 public:
  MappedText() = default;
  MappedText(MappedText&& other) noexcept;
  MappedText& operator=(MappedText&& other) noexcept;
  MappedText(const MappedText&) = delete;
  MappedText& operator=(const MappedText&) = delete;
  ~MappedText();

  // The file's first byte; `before` writable bytes precede it and `after` writable bytes follow
  // its last one.
  char* text() const { return text_; }
  std::size_t size() const { return size_; }
  // The file lost pages while mapped (or came up short when its last piece was read): what
  // text() holds is not the file.
  bool cut_short() const;

  // Maps the first `size` bytes of the open regular file `fd`. Fails with ENOTSUP where the
  // file cannot be guarded (too many mapped at once): the caller reads it instead.
  static std::expected<MappedText, FileError> map(int fd, std::size_t size, std::size_t before,
                                                  std::size_t after);

 private:
  void release();

  char* region_ = nullptr;
  std::size_t region_size_ = 0;
  char* text_ = nullptr;
  std::size_t size_ = 0;
  int guard_ = -1;  // the slot watching the mapped pages for faults
  bool tail_short_ = false;
};

}  // namespace files
