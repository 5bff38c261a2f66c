/*
 * Finds the documents folder by reading the user-dirs.dirs text whole and scanning it line by
 * line. documents_dir() locates the file and supplies the home folder, documents_dir_in() walks
 * the lines, and documents_line() accepts or rejects each one, so the parsing itself touches no
 * environment or disk.
 */
#include "documents_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "startup/directories.hpp"

namespace quorvale::shell {
namespace {

constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
constexpr std::string_view kHome = "$HOME";

std::string_view trim_front(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// One line `XDG_DOCUMENTS_DIR="…"`, read the way the desktop's own tools write it.
std::optional<std::filesystem::path> documents_line(std::string_view line,
                                                    const std::filesystem::path& home) {
  line = trim_front(line);
  if (!line.starts_with(kKey)) return std::nullopt;
  line = trim_front(line.substr(kKey.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = trim_front(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  // The last quote on the line closes the value, so anything after it is ignored and an earlier
  // quote stays part of the path.
  const auto close = line.rfind('"');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(0, close);
  const bool under_home = value.starts_with(kHome);
  if (under_home) {
    value.remove_prefix(kHome.size());
  } else if (!value.starts_with('/')) {
    return std::nullopt;
  }
  while (value.size() > 1 && value.ends_with('/')) value.remove_suffix(1);
  if (!under_home) return std::filesystem::path(value);
  while (value.starts_with('/')) value.remove_prefix(1);
  // The leading slashes had to go first, since joining an absolute path would discard `home`: with
  // home /home/u, "$HOME/Docs/" becomes "Docs" and then /home/u/Docs, while "$HOME/" gives home
  // itself.
  return value.empty() ? home : home / value;
}

std::filesystem::path user_dirs_file(const std::filesystem::path& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME counts as unset.
  const std::filesystem::path folder =
      config != nullptr && config[0] == '/' ? config : home / ".config";
  return folder / "user-dirs.dirs";
}

}  // namespace

std::optional<std::filesystem::path> documents_dir_in(std::string_view user_dirs,
                                                      const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  while (!user_dirs.empty()) {
    const auto end = user_dirs.find('\n');
    if (auto dir = documents_line(user_dirs.substr(0, end), home)) found = std::move(dir);
    // A last line without a newline empties the view, which ends the loop; npos + 1 would wrap to
    // 0 and remove nothing.
    user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
  }
  return found;
}

std::filesystem::path documents_dir() {
  const auto home = home_dir();
  if (!home) return "/";
  // A file that cannot be opened leaves the text empty, so the answer falls back to the home
  // folder.
  std::ifstream file(user_dirs_file(*home));
  std::ostringstream text;
  text << file.rdbuf();
  return documents_dir_in(text.str(), *home).value_or(*home);
}

}  // namespace quorvale::shell
