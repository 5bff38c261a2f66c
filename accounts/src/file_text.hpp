// Inside the ledger: a books file's bytes laid out for the JSON parser as "[" text "]" followed
// by the parser's padding, read into memory once.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_system.hpp"
#include "ledger/book_repo.hpp"

namespace ledger::detail {

class FileText {
 public:
  // Runs once the file is open and its size known, before its bytes are read: the moment
  // another program changing the file does the most harm, so tests change it here.
  using BeforeRead = std::function<void()>;

  // Failures: Missing or CannotOpen ("Open file failed : <reason>"), NotRegularFile
  // ("<path> is not a regular file"), CannotRead (the reason; a file that changed while it was
  // read is "file changed while reading").
  static std::expected<FileText, LoadError> read(
      const std::filesystem::path& path, const BeforeRead& before_read = {},
      files::FileSystem& file_system = files::posix_file_system());

  std::string_view text() const { return {buffer_.data() + 1, length_}; }
  simdjson::padded_string_view wrapped() const {
    return simdjson::padded_string_view(buffer_.data(), length_ + 2,
                                        length_ + 2 + simdjson::SIMDJSON_PADDING);
  }

 private:
  FileText(simdjson::padded_string buffer, std::size_t length)
      : buffer_(std::move(buffer)), length_(length) {}

  simdjson::padded_string buffer_;  // '[' text ']' and the padding
  std::size_t length_;              // bytes of text
};

}  // namespace ledger::detail
