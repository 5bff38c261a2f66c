// WebKitWebDriver drives the real window: it starts the executable with --automation, connects
// through the web context, and is handed the main view instead of a new one.
#include <string>
#include <vector>

#include "bridge_protocol.hpp"
#include "gtk_shell.hpp"

namespace quorvale::shell::gtk {
namespace {

// Gives the driver the window's existing view, so that a session acts on the real page.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<DesktopWindow*>(data)->view;
}

// Runs when a driver opens a session. The "create-web-view" handler can only be connected here,
// because the session does not exist earlier; `data` passes the window on to it.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Quorvale");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// Finds a mapped message dialog whose transient parent is the main window, or null. The loop does
// not stop at a match, so with several the last one in GTK's list wins.
GtkMessageDialog* shown_message_dialog(const DesktopWindow& desktop) {
  GtkMessageDialog* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (GTK_IS_MESSAGE_DIALOG(window) && gtk_window_get_transient_for(window) == desktop.window &&
        gtk_widget_get_mapped(GTK_WIDGET(window)))
      found = GTK_MESSAGE_DIALOG(window);
  }
  // The list belongs to the caller, the windows in it do not.
  g_list_free(toplevels);
  return found;
}

// Walks the widget tree depth first and appends to the vector behind `data`. A hidden widget is
// skipped with everything below it.
void collect_buttons(GtkWidget* widget, gpointer data) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_BUTTON(widget)) {
    static_cast<std::vector<GtkWidget*>*>(data)->push_back(widget);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), collect_buttons, data);
  }
}

// `g_object_get` hands out a newly allocated string, or null for an unset property, which becomes
// an empty string here.
std::string text_property(GtkMessageDialog* dialog, const char* name) {
  gchar* text = nullptr;
  g_object_get(dialog, name, &text, nullptr);
  std::string copy = text != nullptr ? text : "";
  g_free(text);
  return copy;
}

}  // namespace

// The signal keeps the address of `desktop`, which must stay valid as long as the context can emit
// it.
void allow_automation(DesktopWindow& desktop, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &desktop);
}

std::string describe_shown_dialog(const DesktopWindow& desktop) {
  GtkMessageDialog* dialog = shown_message_dialog(desktop);
  if (dialog == nullptr) return "null";
  GtkWidget* whole = GTK_WIDGET(dialog);
  int origin_x = 0;
  int origin_y = 0;
  // Needs a realized widget; `shown_message_dialog` returns mapped dialogs only, so the GDK window
  // exists.
  gdk_window_get_origin(gtk_widget_get_window(whole), &origin_x, &origin_y);

  std::vector<GtkWidget*> buttons;
  gtk_container_forall(GTK_CONTAINER(dialog), collect_buttons, &buttons);
  std::string listed;
  for (GtkWidget* button : buttons) {
    const int width = gtk_widget_get_allocated_width(button);
    const int height = gtk_widget_get_allocated_height(button);
    int x = 0;
    int y = 0;
    // Takes the button's centre in dialog coordinates; the dialog's origin is added below. An
    // 80x30 button at (200, 100) in a dialog at (500, 300) has its centre at (240, 115) and is
    // listed as (740, 415).
    gtk_widget_translate_coordinates(button, whole, width / 2, height / 2, &x, &y);
    const char* label = gtk_button_get_label(GTK_BUTTON(button));
    if (!listed.empty()) listed += ',';
    listed += "{\"label\":" + js_string_literal(label != nullptr ? label : "") +
              ",\"x\":" + std::to_string(origin_x + x) + ",\"y\":" + std::to_string(origin_y + y) +
              '}';
  }
  return "{\"text\":" + js_string_literal(text_property(dialog, "text")) +
         ",\"secondary\":" + js_string_literal(text_property(dialog, "secondary-text")) +
         ",\"buttons\":[" + listed + "]}";
}

}  // namespace quorvale::shell::gtk
