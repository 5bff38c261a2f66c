// The user's documents folder, where the page's file dialogs start: the folder the desktop's
// user-dirs.dirs names as XDG_DOCUMENTS_DIR, else the home folder. Both bridges answer with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvale::shell {

// Reads $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs). The root folder
// when not even a home folder is known.
std::filesystem::path documents_dir();

// The XDG_DOCUMENTS_DIR of a user-dirs.dirs text: "$HOME/…" is taken under `home`, an absolute
// path as it is, anything else ignored; the last usable line wins.
std::optional<std::filesystem::path> documents_dir_in(std::string_view user_dirs,
                                                      const std::filesystem::path& home);

}  // namespace quorvale::shell
