// The window's entry table: the usage event and the update check of the build's settings
// around the desktop shell. Built into libquorvale-window.so, which the executable opens only
// when the window opens.
#include <iostream>
#include <optional>
#include <utility>

#include "analytics_client.hpp"
#include "desktop.hpp"
#include "shell_modules.hpp"
#include "startup/about.hpp"
#include "updater_gtk_dialogs.hpp"

namespace quorvale::shell {
namespace {

std::expected<void, std::string> run_window(BooksState& state, const WindowOptions& options) {
  const std::optional<UsageClient> usage = usage_client_from_build(std::cout);
  DesktopOptions desktop;
  desktop.menu = options.menu;
  desktop.setup_hook = [usage, analytics = options.analytics_json] {
    if (usage) send_usage_event_in_background(*usage, "app_started", analytics);
  };
  desktop.start_update_check = start_update_check_from_build;
  desktop.automation = options.automation;
  return run_desktop(state, std::move(desktop));
}

constexpr WindowModule kWindowModule{kModuleAbi, kAppVersion, &run_window};

}  // namespace
}  // namespace quorvale::shell

extern "C" const quorvale::shell::WindowModule* quorvale_window_module() {
  return &quorvale::shell::kWindowModule;
}
