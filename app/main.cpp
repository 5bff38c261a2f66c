// Quorvale's entry point.
//   quorvale                 the desktop window (browser mode when there is no display)
//   quorvale --automation    the desktop window, open to WebKitWebDriver
//   quorvale serve [--port N] browser mode: the page over HTTP on 127.0.0.1
//   quorvale call …          one command from the command line
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "about.hpp"
#include "analytics.hpp"
#include "cli.hpp"
#include "dispatch.hpp"
#include "money_repo.hpp"
#include "shell/analytics_client.hpp"
#include "shell/desktop.hpp"
#include "shell/menu.hpp"
#include "shell/serve.hpp"
#include "shell/updater_gtk_dialogs.hpp"

namespace {

enum class Mode { Desktop, Automation, Serve };

int usage() {
  std::cerr << "usage: quorvale [--automation]\n"
               "       quorvale serve [--port N]\n"
               "       quorvale call <command> [<json-args>|-]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Console lines are the program's diagnostics: each reaches a pipe as soon as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  const std::string_view first = argc >= 2 ? argv[1] : "";
  if (first == "call") return quorvale::run_call(argc - 2, argv + 2);
  Mode mode = Mode::Desktop;
  if (first == "serve") {
    mode = Mode::Serve;
  } else if (first == "--automation" && argc == 2) {
    mode = Mode::Automation;
  } else if (argc != 1) {
    return usage();
  }

  // Nothing happens before the state is loaded: a start that cannot load shows no window.
  auto repo = quorvale::Repo::load_startup(std::cout);
  if (!repo) {
    std::cerr << "Unable to initialise app: " << repo.error().error << std::endl;
    return 1;
  }

  if (mode == Mode::Serve) {
    quorvale::BooksState state{{}, std::move(*repo)};
    return quorvale::shell::run_serve(state, argc - 2, argv + 2);
  }

  quorvale::shell::MenuBar menu = quorvale::shell::build_menu(quorvale::kAppName);
  const std::optional<quorvale::shell::UsageClient> usage = quorvale::shell::usage_client_from_build(std::cout);
  const std::string analytics = quorvale::to_json(quorvale::analytics_of(*repo));

  quorvale::shell::DesktopOptions options;
  options.setup_hook = [usage, analytics] {
    if (usage) quorvale::shell::send_usage_event_in_background(*usage, "app_started", analytics);
  };
  quorvale::BooksState state{{}, std::move(*repo)};
  options.menu = std::move(menu);
  options.start_update_check = quorvale::shell::start_update_check_from_build;
  options.automation = mode == Mode::Automation;

  if (!quorvale::shell::display_available()) {
    std::cout << "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): starting browser mode instead."
              << std::endl;
    return quorvale::shell::run_serve(state, 0, nullptr);
  }
  if (auto ran = quorvale::shell::run_desktop(state, std::move(options)); !ran) {
    std::cerr << "Running the application failed: " << ran.error() << std::endl;
    return 1;
  }
  return 0;
}
