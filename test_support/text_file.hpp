// A file held in memory, for readers that read at offsets and ask how the file is now: the
// pieces reader's tests and its fuzzer. It can be changed while read, as another program might.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_system.hpp"

namespace test_support {

class TextFile : public files::ReadableFile {
 public:
  explicit TextFile(std::string text) : text_(std::move(text)) {
    info_.size = static_cast<off_t>(text_.size());
    info_.regular = true;
  }
  const files::FileInfo& opened() const override { return info_; }
  std::expected<std::size_t, files::FileError> read_at(std::uint64_t offset,
                                                       std::span<char> into) override {
    if (offset >= text_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(into.size(), text_.size() - offset);
    std::memcpy(into.data(), text_.data() + offset, n);
    return n;
  }
  std::expected<files::FileInfo, files::FileError> current() override {
    files::FileInfo now = info_;
    if (rewritten_) ++now.modified.tv_nsec;
    return now;
  }

  // Another program writes to it while it is read: its bytes grow, or it is rewritten in place.
  void grow(std::string_view more) { text_ += more; }
  void rewrite() { rewritten_ = true; }

 private:
  std::string text_;
  files::FileInfo info_;
  bool rewritten_ = false;
};

}  // namespace test_support
