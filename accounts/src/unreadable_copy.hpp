// Inside the ledger: the copy of an unparsable books file that is kept beside it before empty
// books take its place, so no byte of it is lost. One copy is kept per distinct content.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ledger::detail {

struct KeptCopy {
  std::filesystem::path path;  // "<file>.unreadable-YYYYMMDD-HHMMSS" (with "-N" after a clash)
  bool earlier = false;        // an existing copy with the same bytes, nothing new written
};

// An existing "<file>.unreadable-*" beside `books_file` that holds exactly `bytes`, or else a
// new one named from the local time that never replaces another file. The error names the copy
// that could not be written and why.
std::expected<KeptCopy, std::string> keep_unreadable_copy(const std::filesystem::path& books_file,
                                                          std::string_view bytes);

}  // namespace ledger::detail
