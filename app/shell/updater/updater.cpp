/*
 * Takes an update from the published manifest to a restarted program. A detached thread runs the
 * check, which fetches and compares versions, asks the user, downloads, verifies, replaces the
 * executable and asks again before restarting. The order matters: the executable is not touched
 * until the package's signature has verified. Each step ends the run on failure with a message,
 * which the thread prints.
 */
#include "updater.hpp"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <vector>

#include "files/atomic_file.hpp"
#include "files/file_io.hpp"
#include "https_client.hpp"
#include "semver.hpp"

namespace quorvale::shell {
namespace {

// 1 MiB for the manifest and 512 MiB for the package. A package is held in memory whole, so its
// limit also bounds the memory a download can take.
constexpr std::size_t kManifestLimit = 1 << 20;
constexpr std::size_t kPackageLimit = std::size_t{512} << 20;

}  // namespace

std::string update_available_title(std::string_view product_name) {
  return "A new version of " + std::string(product_name) + " is available! ";
}

std::string update_available_text(std::string_view product_name, std::string_view published_version,
                                  std::string_view running_version, std::string_view notes) {
  std::string text(product_name);
  text.append(" ").append(published_version).append(" is now available -- you have ");
  text.append(running_version).append(".\n\nWould you like to install it now?\n\nRelease Notes:\n");
  text.append(notes);
  return text;
}

std::expected<UpdateOutcome, std::string> check_for_update(const UpdaterSettings& settings,
                                                           UpdateDialogs& dialogs,
                                                           const Restart& restart) {
  auto body = http_get(settings.endpoint, kManifestLimit);
  if (!body) return std::unexpected(body.error());
  auto manifest = parse_manifest(*body, settings.target);
  if (!manifest) return std::unexpected(manifest.error());
  auto published = parse_semver(manifest->version);
  if (!published) return std::unexpected("published " + published.error());
  auto running = parse_semver(settings.running_version);
  if (!running) return std::unexpected("running " + running.error());
  // An equal or older published version ends here. Running 0.1.0-alpha, a published 0.1.0 is
  // offered; a version that differs only in build metadata is not.
  if (*published <= *running) return UpdateOutcome::UpToDate;

  // The answer is awaited on this thread, and a refusal ends the run before the signature is read
  // or the package fetched.
  if (!dialogs.ask(update_available_title(settings.product_name),
                   update_available_text(settings.product_name, manifest->version,
                                         settings.running_version, manifest->notes)))
    return UpdateOutcome::Declined;

  // A malformed signature fails before the package is downloaded.
  auto signature = minisign_signature_text(manifest->signature);
  if (!signature) return std::unexpected(signature.error());
  auto package = http_get(manifest->url, kPackageLimit);
  if (!package) return std::unexpected(package.error());
  // Must precede the replacement, which does no checking of its own. The same bytes in memory are
  // verified and then installed, so nothing can change between the two steps.
  if (auto verified = verify_minisign(settings.public_key, *package, *signature); !verified)
    return std::unexpected("update refused: " + verified.error());
  if (auto installed = replace_executable(settings.executable, *package); !installed)
    return std::unexpected(installed.error());

  // The new executable is already in place. Refusing here leaves the old program running, and the
  // new one is used at the next start.
  if (!dialogs.ask(std::string(kRestartTitle), std::string(kRestartText)))
    return UpdateOutcome::Installed;
  // exec_restart comes back only when it fails, so Restarted is reached only with a `restart` that
  // returns success. After an error here the new executable stays installed.
  if (auto restarted = restart(settings.executable); !restarted)
    return std::unexpected(restarted.error());
  return UpdateOutcome::Restarted;
}

// Mode 0755 makes the new file executable. Callers must have verified `contents` beforehand.
std::expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                                    std::string_view contents) {
  // The rename swaps the directory entry at once: the running program keeps its old file open,
  // and anyone starting the path gets either the old or the new executable, never a mix.
  return files::write_file_atomically(
      target, [&](files::FileSink& sink) { return sink.write(contents); },
      {.file_system = &files::posix_file_system(), .mode = 0755, .before_replacing = {}});
}

// On success execv replaces the whole process under the same process id: other threads stop and no
// destructors run. Returning therefore means failure.
std::expected<void, std::string> exec_restart(const std::filesystem::path& executable) {
  // Our own arguments, as the kernel recorded them.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  // Each argument ends in a zero byte, so "app\0--x\0" gives "app" and "--x", and the loop stops
  // when `start` reaches the end. Empty arguments are kept, so later ones do not move.
  for (std::size_t start = 0; start < cmdline.size();) {
    const std::size_t end = cmdline.find('\0', start);
    words.emplace_back(cmdline.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // If the arguments could not be read, the program still gets its own path as the first one.
  if (words.empty()) words.push_back(executable.string());
  std::vector<char*> argv;
  // These pointers lead into `words`, so it must not change from here on. execv finds the end of
  // the list by the null pointer.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  return std::unexpected("cannot restart " + executable.string() + ": " +
                         files::system_error_text(errno));
}

// The thread is detached and may outlive the caller, so it owns the settings and a share of the
// dialogs. `dialogs` must not be null. A successful outcome is dropped, and the process does not
// wait for the check when it exits.
void start_update_check(UpdaterSettings settings, std::shared_ptr<UpdateDialogs> dialogs) {
  std::thread([settings = std::move(settings), dialogs = std::move(dialogs)] {
    auto outcome = check_for_update(settings, *dialogs, &exec_restart);
    if (!outcome) std::cout << ("Update check failed: " + outcome.error() + "\n") << std::flush;
  }).detach();
}

}  // namespace quorvale::shell
