// Quorvale's entry point.
//   quorvale [PATH]          the desktop window (browser mode when there is no display),
//                            with the books file at PATH opened as Open does
//   quorvale --automation    the desktop window, open to WebKitWebDriver
//   quorvale serve [--port N] browser mode: the page over HTTP on 127.0.0.1
//   quorvale call …          one command from the command line
//   quorvale --help | --version
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books_file/money_repo.hpp"
#include "commands/dispatch.hpp"
#include "ledger/json.hpp"
#include "shell/core/menu.hpp"
#include "shell/core/shell_modules.hpp"
#include "startup/about.hpp"
#include "startup/analytics.hpp"
#include "startup/cli.hpp"
#include "startup/help.hpp"
#include "startup/start_words.hpp"

namespace {

int usage() {
  std::cerr << quorvale::usage_text() << "Run `quorvale --help` for more.\n";
  return 2;
}

// Asked for: on standard output, exit status 0, before anything is read or written.
int print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// argv holds the words after "serve".
int run_browser_mode(quorvale::BooksState& state, int argc, char** argv) {
  const auto browser = quorvale::shell::load_browser_module();
  if (!browser) {
    std::cerr << "Browser mode could not be loaded: " << browser.error() << std::endl;
    return 1;
  }
  return (*browser)->run_serve(state, argc, argv);
}

// When the window cannot open: one line saying why, then the same page in browser mode.
int browser_mode_instead(quorvale::BooksState& state, std::ostream& console,
                         const std::string& reason) {
  console << reason << ": starting browser mode instead." << std::endl;
  return run_browser_mode(state, 0, nullptr);
}

// The same command the menu's Open runs. A file that cannot be opened is reported; the books
// opened at start stay open.
void open_books_file(quorvale::BooksState& state, const std::string& path) {
  std::string args;
  ledger::JsonWriter w(args);
  w.begin_object();
  w.key("path");
  w.string(path);
  w.end_object();
  if (auto opened = quorvale::dispatch(state, "load_file", args); !opened)
    std::cerr << "Could not open " << path << ": " << opened.error().message << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  // Console lines are the program's diagnostics: each reaches a pipe as soon as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  const std::string_view first = argc >= 2 ? argv[1] : "";
  if (first == "call") return quorvale::run_call(argc - 2, argv + 2, argv);
  if (argc == 2 && (first == "--help" || first == "-h")) return print(quorvale::help_text());
  if (argc == 2 && first == "--version") return print(quorvale::version_text());
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const auto start = quorvale::parse_start_words(words);
  if (!start) return usage();

  // Nothing happens before the state is loaded: a start that cannot load shows no window.
  auto repo = quorvale::Repo::load_startup(std::cout);
  if (!repo) {
    std::cerr << "Unable to initialise app: " << repo.error().error << std::endl;
    return 1;
  }

  quorvale::BooksState state{{}, std::move(*repo)};
  if (!start->books.empty()) open_books_file(state, start->books.string());
  if (start->mode == quorvale::StartMode::Serve) return run_browser_mode(state, argc - 2, argv + 2);
  if (!quorvale::shell::display_available())
    return browser_mode_instead(state, std::cout,
                                "No display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  const auto window = quorvale::shell::load_window_module();
  if (!window)
    return browser_mode_instead(state, std::cerr,
                                "The window could not be loaded (" + window.error() + ")");

  quorvale::shell::WindowOptions options;
  options.menu = quorvale::shell::build_menu(quorvale::kAppName);
  options.analytics_json = quorvale::to_json(quorvale::analytics_of(state.repo));
  options.automation = start->mode == quorvale::StartMode::Automation;
  if (auto ran = (*window)->run(state, options); !ran) {
    std::cerr << "Running the application failed: " << ran.error() << std::endl;
    return 1;
  }
  return 0;
}
