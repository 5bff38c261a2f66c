/*
 * Turns a module file name into a checked entry table: locate the executable, open the module next
 * to it, look up the exported function, call it, then compare the build details in the table. Each
 * step that fails returns its own error text, and a module opened by then is closed first. The two
 * public loaders differ just in table type, file and entry name.
 */
#include "shell_modules.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "startup/about.hpp"

namespace quorvale::shell {
namespace {

constexpr const char* kWindowFile = QUORVALE_WINDOW_MODULE;    // libquorvale-window.so
constexpr const char* kBrowserFile = QUORVALE_BROWSER_MODULE;  // libquorvale-browser.so

// Opens `file` from the executable's own folder and returns its entry table. The module stays
// loaded for the rest of the run.
template <class Module>
std::expected<const Module*, std::string> load_module(const char* file, const char* entry_name) {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the running executable: " + error.message());
  const std::string path = (executable.parent_path() / file).string();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(std::string(::dlerror()));
  void* entry = ::dlsym(handle, entry_name);
  if (entry == nullptr) {
    // The message is copied before dlclose, which may replace or clear the text dlerror points to.
    std::string reason = ::dlerror();
    ::dlclose(handle);
    return std::unexpected(reason);
  }
  const Module* module = reinterpret_cast<const Module* (*)()>(entry)();
  // `abi` is tested before `app_version` is read: with another ABI number the rest of the table
  // may be laid out differently.
  if (module == nullptr || module->abi != kModuleAbi ||
      std::string_view(module->app_version) != kAppVersion) {
    ::dlclose(handle);
    return std::unexpected(path + " was built for another version of Quorvale");
  }
  return module;
}

// A variable set to the empty string counts as unset.
bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool display_available() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }

std::expected<const WindowModule*, std::string> load_window_module() {
  return load_module<WindowModule>(kWindowFile, "quorvale_window_module");
}

std::expected<const BrowserModule*, std::string> load_browser_module() {
  return load_module<BrowserModule>(kBrowserFile, "quorvale_browser_module");
}

}  // namespace quorvale::shell
