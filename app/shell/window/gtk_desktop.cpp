// The GTK form of the desktop shell: builds the main window around the web view and runs the
// event loop.
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/closing.hpp"
#include "desktop.hpp"
#include "gtk_shell.hpp"
#include "navigation.hpp"
#include "page_background.hpp"
#include "page_files.hpp"
#include "window_size.hpp"

namespace quorvale::shell {
namespace gtk {
namespace {

constexpr int kWidth = 1025;
constexpr int kHeight = 1200;
constexpr int kMostPageRestarts = 3;

void open_in_browser(DesktopWindow& desktop, const char* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(desktop.window, uri, GDK_CURRENT_TIME, &error)) {
    g_printerr("Could not open %s in the browser: %s\n", uri,
               error != nullptr ? error->message : "");
    g_clear_error(&error);
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default handling
  auto& desktop = *static_cast<DesktopWindow*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  switch (judge_navigation(uri != nullptr ? uri : "",
                           type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
    case NavigationVerdict::Allow: webkit_policy_decision_use(decision); break;
    case NavigationVerdict::OpenInBrowser:
      open_in_browser(desktop, uri);
      webkit_policy_decision_ignore(decision);
      break;
    case NavigationVerdict::Refuse: webkit_policy_decision_ignore(decision); break;
  }
  return TRUE;
}

// The page never gets a second window; web links were already sent to the browser above.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<DesktopWindow*>(data)->link->generation;
}

// A crashed page would leave the window blank: load it again, a few times at most, so a page
// that crashes at once does not loop for ever.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (++desktop.page_restarts > kMostPageRestarts) {
    g_printerr("The page stopped again; not reloading it\n");
    return;
  }
  g_printerr("The page stopped; reloading it\n");
  const std::string address(kPageAddress);
  webkit_web_view_load_uri(view, address.c_str());
}

// window.close() from the page, or the end of an automation session.
void on_view_close(WebKitWebView*, gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  if (desktop.window != nullptr) gtk_widget_destroy(GTK_WIDGET(desktop.window));
}

void on_view_destroy(GtkWidget*, gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  desktop.view = nullptr;
  desktop.link->view = nullptr;
}

// Asks what to do with a change held unsaved; closing the question is Cancel.
CloseChoice ask_about_unsaved_change(GtkWindow* window) {
  GtkWidget* dialog = gtk_message_dialog_new(window, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "Your last change is not saved");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "The books file could not be saved (it was changed outside Quorvale, or could not be "
      "written). Closing now loses the change.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL, "Discard",
                         GTK_RESPONSE_REJECT, "Save mine as a copy", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (response == GTK_RESPONSE_ACCEPT) return CloseChoice::SaveCopy;
  if (response == GTK_RESPONSE_REJECT) return CloseChoice::Discard;
  return CloseChoice::Cancel;
}

// The close button, Quit and Ctrl+Q: a change held unsaved is never dropped unasked.
gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  const CloseOutcome outcome = settle_before_closing(
      desktop.state, [&] { return ask_about_unsaved_change(desktop.window); });
  if (!outcome.problem.empty()) {
    GtkWidget* dialog = gtk_message_dialog_new(desktop.window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK, "%s", outcome.problem.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  return outcome.close ? FALSE : TRUE;  // TRUE keeps the window
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  desktop.window = nullptr;
  gtk_main_quit();
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<DesktopWindow*>(data)->fullscreen =
      (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// SIGINT and SIGTERM close the window like the user would, so a save under way completes.
gboolean on_stop_signal(gpointer data) {
  auto& desktop = *static_cast<DesktopWindow*>(data);
  if (desktop.window != nullptr) {
    gtk_widget_destroy(GTK_WIDGET(desktop.window));
  } else {
    gtk_main_quit();
  }
  return G_SOURCE_CONTINUE;
}

void set_window_icon(GtkWindow* window) {
  auto icon = load_page_file(page_files(), "/favicon.png");
  if (!icon) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes.data()),
                              icon->bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
      gtk_window_set_icon(window, pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

// The window is titled as the page is ("Household — Quorvale" while those books are open).
void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* desktop = static_cast<DesktopWindow*>(data);
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(desktop->window, title != nullptr && *title != '\0' ? title : "Quorvale");
}

// The page's own background, from its stylesheet: the window and the view show it from their
// first frame, so the wait for the web process looks like the page arriving.
Rgb page_background() {
  auto css = load_page_file(page_files(), "/global.css");
  if (!css) return kDefaultPageBackground;
  return body_background(css->bytes).value_or(kDefaultPageBackground);
}

GdkRGBA as_gdk(Rgb colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

void paint_window_background(GtkWidget* window, Rgb colour) {
  char css[64];
  std::snprintf(css, sizeof css, "#main { background-color: #%02x%02x%02x; }", colour.red,
                colour.green, colour.blue);
  GtkCssProvider* provider = gtk_css_provider_new();
  if (gtk_css_provider_load_from_data(provider, css, -1, nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  g_object_unref(provider);
}

WebKitWebView* make_view(DesktopWindow& desktop, Rgb background) {
  // Ephemeral: the page keeps nothing between runs, and nothing lands in the user's folders.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  register_page_scheme(context);
  if (desktop.automation) allow_automation(desktop, context);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_bridge(desktop, content);

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                   "is-controlled-by-automation", desktop.automation, nullptr));
  g_object_unref(content);
  g_object_unref(context);  // the view holds the context from here on
  const GdkRGBA colour = as_gdk(background);
  webkit_web_view_set_background_color(view, &colour);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

  // Files dropped onto the window do nothing to the page.
  gtk_drag_dest_unset(GTK_WIDGET(view));

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &desktop);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &desktop);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &desktop);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &desktop);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &desktop);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), &desktop);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title_changed), &desktop);
  return view;
}

// The work area of the monitor the window manager will most likely place the window on.
WindowSize work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return WindowSize{area.width, area.height};
}

void build_window(DesktopWindow& desktop, const MenuBar& menu) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  desktop.window = GTK_WINDOW(window);
  gtk_widget_set_name(window, "main");
  gtk_window_set_role(desktop.window, "main");
  gtk_window_set_title(desktop.window, "Quorvale");
  const WindowSize size = fit_window(WindowSize{kWidth, kHeight}, work_area());
  gtk_window_set_default_size(desktop.window, size.width, size.height);
  gtk_window_set_resizable(desktop.window, TRUE);
  gtk_window_set_decorated(desktop.window, TRUE);
  gtk_window_set_position(desktop.window, GTK_WIN_POS_NONE);  // the window manager places it
  const Rgb background = page_background();
  paint_window_background(window, background);

  // The page is asked for first: the web process starts with it, and most of the wait for the
  // first screen is that start, so the menu and the icon are built while it runs.
  desktop.view = make_view(desktop, background);
  desktop.link->view = desktop.view;
  const std::string address(kPageAddress);
  webkit_web_view_load_uri(desktop.view, address.c_str());

  set_window_icon(desktop.window);
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(desktop.window, accelerators);
  GtkWidget* bar = make_menu_bar(desktop, menu, accelerators);
  g_object_unref(accelerators);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(desktop.view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  g_signal_connect(window, "delete-event", G_CALLBACK(on_window_delete), &desktop);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), &desktop);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &desktop);

  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(desktop.view));
}

}  // namespace
}  // namespace gtk

std::expected<void, std::string> run_desktop(BooksState& state, DesktopOptions options) {
  g_set_prgname("quorvale");
  g_set_application_name("Quorvale");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return std::unexpected("cannot open the display" +
                           (display != nullptr ? " " + std::string(display) : ""));
  }
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  gtk::DesktopWindow desktop(state, options.automation);
  gtk::build_window(desktop, options.menu);
  const guint interrupt = g_unix_signal_add(SIGINT, gtk::on_stop_signal, &desktop);
  const guint terminate = g_unix_signal_add(SIGTERM, gtk::on_stop_signal, &desktop);

  if (options.setup_hook) options.setup_hook();
  if (options.start_update_check && desktop.window != nullptr)
    options.start_update_check(desktop.window);

  gtk_main();
  g_source_remove(interrupt);
  g_source_remove(terminate);
  return {};
}

}  // namespace quorvale::shell
