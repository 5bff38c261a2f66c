/*
 * Turns build-time strings into settings for the update check, or into a console line and an empty
 * result. The checks run in a fixed order (presence, address, key format) and stop at the first
 * refusal, so at most one reason is printed. The build variant then adds the path of the running
 * executable.
 */
#include "updater_setup.hpp"

#include <system_error>

#include "build_settings.hpp"
#include "https_client.hpp"

namespace quorvale::shell {

std::optional<UpdaterSettings> updater_settings(std::string_view endpoint,
                                                std::string_view public_key,
                                                std::ostream& console) {
  if (endpoint.empty() || public_key.empty()) {
    console << "Update check off: no update endpoint and public key were set at build time"
            << std::endl;
    return std::nullopt;
  }
  if (auto allowed = check_fetch_url(endpoint); !allowed) {
    console << "Update check off: " << allowed.error() << std::endl;
    return std::nullopt;
  }
  auto key = parse_minisign_public_key(public_key);
  if (!key) {
    console << "Update check off: " << key.error() << std::endl;
    return std::nullopt;
  }
  UpdaterSettings settings;
  settings.endpoint = std::string(endpoint);
  // `executable` is still empty here; the caller must fill it before an installation can replace
  // anything.
  settings.public_key = *key;
  return settings;
}

std::optional<UpdaterSettings> updater_settings_from_build(std::ostream& console) {
  if (build::kUpdatesFromPackageManager) {
    console << "Update check off: this build's updates come from the system's package manager"
            << std::endl;
    return std::nullopt;
  }
  auto settings = updater_settings(build::kUpdateEndpoint, build::kUpdatePublicKey, console);
  // `updater_settings` has already printed the reason.
  if (!settings) return std::nullopt;
  std::error_code error;
  // The kernel's link names the file this process runs from; the error-code overload reports a
  // failure instead of throwing.
  settings->executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    console << "Update check off: cannot find the running executable: " << error.message()
            << std::endl;
    return std::nullopt;
  }
  return settings;
}

}  // namespace quorvale::shell
