// The desktop shell: one native window showing the embedded page, the native menu bar, the
// page's bridge to the command layer. The platform form lives beside this header (gtk_*.cpp on
// Linux); callers see only this.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "commands/dispatch.hpp"
#include "menu.hpp"

typedef struct _GtkWindow GtkWindow;  // the window the updater's dialogs belong to

namespace quorvale::shell {

struct DesktopOptions {
  MenuBar menu;
  // Runs once, on the main thread, after the main window exists and before the event loop
  // starts (the start-up usage event).
  std::function<void()> setup_hook;
  // Runs once, on the main thread, right after the set-up hook; starts the update check in the
  // background. Its dialogs are children of `window`.
  std::function<void(GtkWindow* window)> start_update_check;
  // Lets WebKitWebDriver drive the window and adds the page's automation members.
  bool automation = false;
};

// Shows the window and runs the event loop on the calling thread until the user quits.
// Fails only when the shell cannot start (no display connection).
std::expected<void, std::string> run_desktop(BooksState& state, DesktopOptions options);

}  // namespace quorvale::shell
