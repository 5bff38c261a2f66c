// The copy of an unreadable file (books that do not parse, a settings.json that is not a
// configuration) kept beside it before something new takes its place, so no byte of it is lost.
// One copy is kept per distinct content, and it is on disk before the caller goes on.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/file_system.hpp"

namespace ledger {

struct KeptCopy {
  std::filesystem::path path;  // "<file>.unreadable-YYYYMMDD-HHMMSS" (with "-N" after a clash)
  bool earlier = false;        // an existing copy with the same bytes, nothing new written
};

// An existing "<file>.unreadable-*" beside `file` that holds exactly `bytes`, or else a new one
// named from the local time that never replaces another file, synced to disk with its folder.
// The error names the copy that could not be written and why.
std::expected<KeptCopy, std::string> keep_unreadable_copy(
    const std::filesystem::path& file, std::string_view bytes,
    files::FileSystem& file_system = files::posix_file_system());

}  // namespace ledger
