// The update check: fetch the manifest in the background, compare its version with the
// running one, ask, download the package, verify its minisign signature, replace the
// executable atomically, and ask to restart. The questions go through `UpdateDialogs` so the
// whole flow runs (and is tested) without a window.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "manifest.hpp"
#include "minisign.hpp"
#include "startup/about.hpp"

namespace quorvale::shell {

struct UpdaterSettings {
  std::string endpoint;              // the manifest's address
  MinisignPublicKey public_key;      // packages must verify against this key
  std::filesystem::path executable;  // the file an installation replaces
  std::string product_name = kAppName;
  std::string running_version = kAppVersion;
  std::string target = std::string(kUpdateTarget);
};

// Yes/no questions to the user; called on the update check's own thread, so an
// implementation that shows real dialogs must hop to the main thread and wait.
class UpdateDialogs {
 public:
  virtual ~UpdateDialogs() = default;
  virtual bool ask(const std::string& title, const std::string& text) = 0;
};

inline constexpr std::string_view kRestartTitle = "Ready to Restart";
inline constexpr std::string_view kRestartText =
    "The installation was successful, do you want to restart the application now?";

std::string update_available_title(std::string_view product_name);
std::string update_available_text(std::string_view product_name, std::string_view published_version,
                                  std::string_view running_version, std::string_view notes);

enum class UpdateOutcome {
  UpToDate,   // the published version is not newer
  Declined,   // the user chose not to install
  Installed,  // installed; the user chose not to restart now
  Restarted,  // installed and the restart was handed over (returns only from test seams)
};

// Starts the given executable in place of this process; returns only on failure.
using Restart =
    std::function<std::expected<void, std::string>(const std::filesystem::path& executable)>;

// One whole check, blocking. Any failure (network, manifest, signature, file system) is an
// error and leaves the executable untouched.
std::expected<UpdateOutcome, std::string> check_for_update(const UpdaterSettings& settings,
                                                           UpdateDialogs& dialogs,
                                                           const Restart& restart);

// Replaces `target` with `contents` through the atomic writer, as an executable (0755): written
// beside it, flushed, renamed over it. A link is followed to the file it names.
std::expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                                    std::string_view contents);

// The production restart: exec the new executable with this process's own arguments.
std::expected<void, std::string> exec_restart(const std::filesystem::path& executable);

// Runs `check_for_update` on a detached thread (its result is not awaited); a failure is one
// console line.
void start_update_check(UpdaterSettings settings, std::shared_ptr<UpdateDialogs> dialogs);

}  // namespace quorvale::shell
