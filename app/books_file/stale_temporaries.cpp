/*
 * Finds leftover temporaries by listing a folder and matching names, then deletes those that are
 * regular files. The search runs beside the given path and, when that is a symbolic link, beside
 * its final target too, with both passes adding to one list.
 */
#include "books_file/stale_temporaries.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "ledger/folder.hpp"

namespace quorvale {

namespace {

constexpr std::size_t kRandomDigits = 16;

// For "household.json" the prefix has 20 characters, so only names of exactly 36 can match;
// uppercase hex digits do not.
bool is_temporary_of(std::string_view name, std::string_view books_name) {
  const std::string prefix = "." + std::string(books_name) + ".tmp-";
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kRandomDigits) return false;
  return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

void remove_beside(const std::filesystem::path& books,
                   std::vector<std::filesystem::path>& removed) {
  const std::string books_name = books.filename().string();
  if (books_name.empty()) return;
  const std::filesystem::path folder = books.parent_path().empty() ? "." : books.parent_path();
  for (const std::string& name : ledger::folder_entry_names(folder)) {
    if (!is_temporary_of(name, books_name)) continue;
    const std::filesystem::path candidate = folder / name;
    struct stat info {};
    // lstat does not follow links, so a symbolic link with a matching name is kept, as is a
    // folder.
    if (::lstat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A file that cannot be deleted is passed over and not listed.
    if (::unlink(candidate.c_str()) == 0) removed.push_back(candidate);
  }
}

}  // namespace

std::vector<std::filesystem::path> remove_stale_temporaries(const std::filesystem::path& books) {
  std::vector<std::filesystem::path> removed;
  remove_beside(books, removed);
  std::error_code error;
  if (std::filesystem::is_symlink(books, error)) {
    const std::filesystem::path target = std::filesystem::canonical(books, error);
    // A dangling link has no canonical path, so only the link's own folder is searched.
    if (!error) remove_beside(target, removed);
  }
  return removed;
}

}  // namespace quorvale
