// The operating system's per-user places for Quorvale (qualifier "com", organisation
// "quorvale", application "money"): the one function that knows each platform's conventions.
#pragma once

#include <filesystem>
#include <optional>

namespace quorvale {

struct PlatformDirs {
  std::filesystem::path data_dir;
  std::filesystem::path local_data_dir;
  std::filesystem::path config_dir;
};

// Linux: $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME (default ~/.config),
// each with a folder "com.quorvale.money"; the local data directory is the data directory.
// macOS: all three are ~/Library/Application Support/com.quorvale.money.
// None when no home directory is known.
std::optional<PlatformDirs> platform_dirs();

// $HOME, else the password database's entry for the current user.
std::optional<std::filesystem::path> home_dir();

}  // namespace quorvale
