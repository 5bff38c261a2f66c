// Inside the ledger: a file's bytes laid out for the JSON parser as "[" text "]" followed by
// the parser's padding, read once with no further copy.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "ledger/book_repo.hpp"

namespace ledger::detail {

class FileText {
 public:
  // CannotOpen ("Open file failed : <reason>") or CannotRead (the reason) on failure.
  static std::expected<FileText, LoadError> read(const std::filesystem::path& path);

  FileText(FileText&& other) noexcept;
  FileText& operator=(FileText&&) = delete;
  FileText(const FileText&) = delete;
  ~FileText();

  std::string_view text() const { return {start_ + 1, length_}; }
  simdjson::padded_string_view wrapped() const {
    return simdjson::padded_string_view(start_, length_ + 2, capacity_);
  }

 private:
  FileText() = default;

  // Either a mapping of the file (mapped_ bytes from map_) or a heap buffer.
  char* map_ = nullptr;
  std::size_t mapped_ = 0;
  simdjson::padded_string heap_;
  char* start_ = nullptr;     // the leading '['
  std::size_t length_ = 0;    // bytes of text
  std::size_t capacity_ = 0;  // readable bytes from start_
};

}  // namespace ledger::detail
