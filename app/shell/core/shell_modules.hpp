// The window (GTK and WebKitGTK) and browser mode (cpp-httplib) are shared modules beside the
// executable, opened only when one of them runs: `quorvale call` loads neither the toolkit nor
// the server. Each module exports one C function that returns its entry table; the executable
// checks the table's version before it calls anything in it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "commands/dispatch.hpp"
#include "menu.hpp"

namespace quorvale::shell {

// Changes whenever an entry table or a type passed through one changes, so a module left over
// from another build is refused rather than called.
inline constexpr std::uint32_t kModuleAbi = 1;

struct WindowOptions {
  MenuBar menu;
  std::string analytics_json;  // the properties of the start-up usage event
  bool automation = false;     // lets WebKitWebDriver drive the window
};

struct WindowModule {
  std::uint32_t abi;        // kModuleAbi of the build that made the module
  const char* app_version;  // kAppVersion of that build
  // Shows the window and runs the event loop until the user quits; fails only when the window
  // cannot start (no display connection).
  std::expected<void, std::string> (*run)(BooksState& state, const WindowOptions& options);
};

struct BrowserModule {
  std::uint32_t abi;
  const char* app_version;
  // `quorvale serve` with the words after "serve"; returns the exit status.
  int (*run_serve)(BooksState& state, int argc, char** argv);
};

// True when a windowing system is there to connect to (DISPLAY or WAYLAND_DISPLAY is set).
bool display_available();

// Open the module beside the running executable; the error names the file and what is wrong
// with it (missing, not a shared object, no entry, another build).
std::expected<const WindowModule*, std::string> load_window_module();
std::expected<const BrowserModule*, std::string> load_browser_module();

}  // namespace quorvale::shell

// Each module's one exported function.
extern "C" const quorvale::shell::WindowModule* quorvale_window_module();
extern "C" const quorvale::shell::BrowserModule* quorvale_browser_module();
