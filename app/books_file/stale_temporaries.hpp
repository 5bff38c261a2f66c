// Temporaries of a books file that a save killed part-way left behind. The atomic writer names
// them ".<name>.tmp-" and 16 hex digits beside the file; only those, and only files, are removed,
// and only by the process that holds the books file's lock, so no save in progress loses its
// temporary.
#pragma once

#include <filesystem>
#include <vector>

namespace quorvale {

// Removes the stale temporaries of `books` (beside it, and beside the file a link names);
// answers the ones removed.
std::vector<std::filesystem::path> remove_stale_temporaries(const std::filesystem::path& books);

}  // namespace quorvale
