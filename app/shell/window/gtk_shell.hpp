// Inside the GTK form of the desktop shell: the state the window's signal handlers share, and
// the pieces gtk_desktop.cpp puts together. Main thread only, except where noted.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "command_worker.hpp"
#include "commands/dispatch.hpp"
#include "menu.hpp"

namespace quorvale::shell::gtk {

// Which page an answer belongs to. An answer for a page that has since been reloaded, or whose
// view is gone, is dropped instead of settling a call of a page that never made it.
struct PageLink {
  WebKitWebView* view = nullptr;  // null once the view is destroyed
  std::uint64_t generation = 0;   // counts page loads
};

struct DesktopWindow {
  explicit DesktopWindow(BooksState& books, bool automation_on)
      : state(books), automation(automation_on), link(std::make_shared<PageLink>()) {}

  BooksState& state;
  const bool automation;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::shared_ptr<PageLink> link;  // shared with answers in flight on the worker thread
  // Automation only: what the next openFile answers instead of showing the dialog (a path, or
  // nothing for a cancelled dialog).
  std::optional<std::optional<std::string>> next_open_file;
  // Automation only: where the next saveFile writes instead of asking (or nothing: cancelled).
  std::optional<std::optional<std::string>> next_save_file;
  bool fullscreen = false;
  int page_restarts = 0;  // reloads after the page's process ended unexpectedly
  CommandWorker worker;   // declared last, so it is destroyed first and finishes its jobs while the
                          // rest exists
};

// The menu bar, its items wired to `desktop`; shortcuts of the standard items go to `accelerators`.
GtkWidget* make_menu_bar(DesktopWindow& desktop, const MenuBar& menu, GtkAccelGroup* accelerators);

// Serves the embedded page under quorvale://app/ to every view of `context`.
void register_page_scheme(WebKitWebContext* context);

// The injected script and the two message channels ("invoke" and "shell").
void install_bridge(DesktopWindow& desktop, WebKitUserContentManager* content);

// The menu-event handler: a routed menu id becomes its interface event with the empty payload.
void handle_menu_event(DesktopWindow& desktop, std::string_view menu_id);

// Sends the page an interface event; a failure prints "Error on {event} event: {error}".
void send_event(DesktopWindow& desktop, std::string_view event, std::string_view payload_json);

// Lets WebKitWebDriver take the window: automation sessions get `desktop.view`.
void allow_automation(DesktopWindow& desktop, WebKitWebContext* context);

// The message dialog the window shows, as JSON for a journey that then clicks it with real X
// input: {text, secondary, buttons: [{label, x, y}]}, each button's centre in screen pixels;
// "null" while none is shown.
std::string describe_shown_dialog(const DesktopWindow& desktop);

}  // namespace quorvale::shell::gtk
