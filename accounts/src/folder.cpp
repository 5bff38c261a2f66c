/*
 * Lists the names directly inside a folder in the order the system returns them, without "." and
 * ".."; a folder that cannot be opened gives an empty list.
 */
#include "ledger/folder.hpp"

#include <dirent.h>

#include <memory>
#include <string_view>

namespace ledger {

std::vector<std::string> folder_entry_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace ledger
