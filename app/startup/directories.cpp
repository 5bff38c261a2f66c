/*
 * Works out where the user's data and settings go and creates those directories. home_dir supplies
 * the base, platform_dirs builds the platform's paths on it, and setup_app_directories creates
 * them and picks a substitute when one cannot be made. Only an unknown home directory is an error.
 */
#include "startup/directories.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "console/console.hpp"
#include "startup/about.hpp"
#include "startup/config.hpp"

namespace quorvale {

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise the default applies.
std::filesystem::path xdg_dir(const char* variable, const std::filesystem::path& fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return fallback;
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, so the password database is asked instead.
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home);
  // sysconf gives -1 when it knows no limit; 16384 bytes are used then.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are checked.
  // pw_dir points into buffer, hence the copy into a path before returning.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

std::optional<PlatformDirs> platform_dirs() {
  const auto home = home_dir();
  if (!home) return std::nullopt;
#if defined(__APPLE__)
  const auto place = *home / "Library" / "Application Support" / kBundleId;
  return PlatformDirs{place, place, place};
#else
  const auto data = xdg_dir("XDG_DATA_HOME", *home / ".local" / "share") / kBundleId;
  const auto config = xdg_dir("XDG_CONFIG_HOME", *home / ".config") / kBundleId;
  return PlatformDirs{data, data, config};
#endif
}

std::expected<AppDirectories, ledger::BooksError> setup_app_directories(std::ostream& console) {
  const auto dirs = platform_dirs();
  if (!dirs) {
    console_line(console, "Unable to determine directories for storing data");
    return std::unexpected(ledger::BooksError{"Unable to determine directories for storing data"});
  }
  AppDirectories out{dirs->data_dir, dirs->config_dir};
  std::error_code error;
  // platform_dirs gives local_data_dir and data_dir the same path, so this creates the directory
  // out already names. A directory that exists is no error.
  std::filesystem::create_directories(dirs->local_data_dir, error);
  if (error) {
    // The data folder straight under home; not created here, so a later write there fails
    // visibly rather than scattering files.
    const auto home = home_dir();
    if (!home) return std::unexpected(ledger::BooksError{"Could not determine home directory"});
    out.data_dir = *home / kBundleId;
  }
  std::filesystem::create_directories(dirs->config_dir, error);
  // This must follow the data directory's fallback: settings then go wherever the data ended up,
  // which may be the folder under home.
  if (error) out.config_dir = out.data_dir;
  return out;
}

}  // namespace quorvale
