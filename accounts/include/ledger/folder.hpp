// The names in a folder, for the helpers that look for files kept beside a books file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ledger {

// The names of the folder's entries (not "." and ".."), in no particular order; a folder that
// cannot be read has none. Running out of memory throws std::bad_alloc like any allocation:
// libstdc++'s directory iterator ends the process instead, so it is not used for this.
std::vector<std::string> folder_entry_names(const std::filesystem::path& folder);

}  // namespace ledger
