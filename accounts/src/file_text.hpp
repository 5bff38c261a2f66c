// Inside the ledger: a books file's bytes laid out for the JSON parser as "[" text "]" followed
// by the parser's padding: mapped when the file is large enough for that to pay, else read into
// memory once.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_system.hpp"
#include "files/mapped_text.hpp"
#include "ledger/book_repo.hpp"

namespace ledger::detail {

// Files of at least this many bytes are mapped. Below it a read costs no more than setting up
// and tearing down a mapping.
constexpr std::size_t kMapFrom = std::size_t{1} << 20;

// Whether `file` is as it was when opened: the same size and time of change, and nothing past
// its end. Failures: CannotRead ("file changed while reading", or why the check failed).
std::expected<void, LoadError> check_unchanged(files::ReadableFile& file);

class FileText {
 public:
  // Runs once the file is open and its size known, before its bytes are read: the moment
  // another program changing the file does the most harm, so tests change it here.
  using BeforeRead = std::function<void()>;

  // Failures: Missing or CannotOpen ("Open file failed : <reason>"), NotRegularFile
  // ("<path> is not a regular file"), CannotRead (the reason; a file that changed while it was
  // read is "file changed while reading"). A file of `map_from` bytes or more is mapped.
  static std::expected<FileText, LoadError> read(
      const std::filesystem::path& path, const BeforeRead& before_read = {},
      files::FileSystem& file_system = files::posix_file_system(), std::size_t map_from = kMapFrom);

  std::string_view text() const { return {wrapped_ + 1, length_}; }
  simdjson::padded_string_view wrapped() const {
    return simdjson::padded_string_view(wrapped_, length_ + 2,
                                        length_ + 2 + simdjson::SIMDJSON_PADDING);
  }
  bool mapped() const { return mapped_.text() != nullptr; }

  // A mapped file is read as the parser goes, so it can still change after read() returned:
  // ask once the text has been used. A file read into memory was checked when it was read.
  std::expected<void, LoadError> still_unchanged();

 private:
  FileText(simdjson::padded_string buffer, std::size_t length)
      : buffer_(std::move(buffer)), wrapped_(buffer_.data()), length_(length) {}
  FileText(files::MappedText mapped, std::unique_ptr<files::ReadableFile> file)
      : mapped_(std::move(mapped)),
        file_(std::move(file)),
        wrapped_(mapped_.text() - 1),
        length_(mapped_.size()) {}

  simdjson::padded_string buffer_;  // a file read: '[' text ']' and the padding
  files::MappedText mapped_;        // or a file mapped, with room for '[', ']' and the padding
  std::unique_ptr<files::ReadableFile> file_;  // the mapped file, checked after its use
  char* wrapped_;                              // the '['
  std::size_t length_;                         // bytes of text
};

}  // namespace ledger::detail
