// Renders the menu bar as a GtkMenuBar. The application's own items raise menu events; the
// standard items act on the window or the page directly.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gtk_shell.hpp"

namespace quorvale::shell::gtk {
namespace {

// What choosing an item does: raise the menu event of a custom item's id, or run a standard action.
struct ItemBinding {
  DesktopWindow* desktop;
  std::variant<std::string, NativeAction> choice;
};

struct Shortcut {
  const char* accelerator;
  bool installed;  // false: shown in the menu only, the web view already handles the keys itself
};

// The usual Linux keys. The editing keys stay with the web view, so a text field keeps its own
// behaviour (Ctrl+Z in a field undoes in that field); the menu only shows them.
std::optional<Shortcut> shortcut_for(NativeAction action) {
  switch (action) {
    case NativeAction::Quit: return Shortcut{"<Control>q", true};
    case NativeAction::CloseWindow: return Shortcut{"<Control>w", true};
    case NativeAction::EnterFullScreen: return Shortcut{"F11", true};
    case NativeAction::Undo: return Shortcut{"<Control>z", false};
    case NativeAction::Redo: return Shortcut{"<Control><Shift>z", false};
    case NativeAction::Cut: return Shortcut{"<Control>x", false};
    case NativeAction::Copy: return Shortcut{"<Control>c", false};
    case NativeAction::Paste: return Shortcut{"<Control>v", false};
    case NativeAction::SelectAll: return Shortcut{"<Control>a", false};
    default: return std::nullopt;
  }
}

void edit_page(DesktopWindow& desktop, const char* command) {
  if (desktop.view != nullptr) webkit_web_view_execute_editing_command(desktop.view, command);
}

void run_native(DesktopWindow& desktop, NativeAction action) {
  GtkWindow* window = desktop.window;
  switch (action) {
    case NativeAction::Quit:
    case NativeAction::CloseWindow: gtk_window_close(window); break;
    case NativeAction::Hide:
    case NativeAction::Minimize: gtk_window_iconify(window); break;
    case NativeAction::Zoom:
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
      break;
    case NativeAction::EnterFullScreen:
      if (desktop.fullscreen) {
        gtk_window_unfullscreen(window);
      } else {
        gtk_window_fullscreen(window);
      }
      break;
    case NativeAction::Undo: edit_page(desktop, WEBKIT_EDITING_COMMAND_UNDO); break;
    case NativeAction::Redo: edit_page(desktop, WEBKIT_EDITING_COMMAND_REDO); break;
    case NativeAction::Cut: edit_page(desktop, WEBKIT_EDITING_COMMAND_CUT); break;
    case NativeAction::Copy: edit_page(desktop, WEBKIT_EDITING_COMMAND_COPY); break;
    case NativeAction::Paste: edit_page(desktop, WEBKIT_EDITING_COMMAND_PASTE); break;
    case NativeAction::SelectAll: edit_page(desktop, WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case NativeAction::About:
    case NativeAction::Services:
    case NativeAction::HideOthers:
    case NativeAction::ShowAll: break;  // macOS notions with nothing to do on Linux
  }
}

void on_activate(GtkMenuItem*, gpointer data) {
  auto* binding = static_cast<ItemBinding*>(data);
  if (const auto* menu_id = std::get_if<std::string>(&binding->choice)) {
    handle_menu_event(*binding->desktop, *menu_id);
  } else {
    run_native(*binding->desktop, std::get<NativeAction>(binding->choice));
  }
}

void free_binding(gpointer data, GClosure*) { delete static_cast<ItemBinding*>(data); }

GtkWidget* make_item(const std::string& label, ItemBinding* binding) {
  GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
  g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), binding, free_binding,
                        GConnectFlags{});
  return item;
}

void add_shortcut(GtkWidget* item, const Shortcut& shortcut, GtkAccelGroup* accelerators) {
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(shortcut.accelerator, &key, &modifiers);
  if (shortcut.installed) {
    gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
  } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
  }
}

// File › Open Recent: its submenu is filled again from the configuration each time the menu
// holding it opens, so it lists the files opened since the window was built.
struct RecentMenu {
  DesktopWindow* desktop;
  GtkWidget* item;     // "Open Recent"
  GtkWidget* entries;  // its submenu
};

// Nothing while a command running on the worker holds the books: the menu keeps the list it had.
std::optional<std::vector<RecentBooks>> recent_books(DesktopWindow& desktop) {
  std::unique_lock lock(desktop.state.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  std::vector<RecentBooks> recent;
  for (const FileDetails& details : desktop.state.repo.config.recent_files) {
    recent.push_back(RecentBooks{details.name, details.path});
  }
  return recent;
}

void refill_recent(GtkWidget*, gpointer data) {
  auto* recent = static_cast<RecentMenu*>(data);
  const auto books = recent_books(*recent->desktop);
  if (!books) return;
  GList* old = gtk_container_get_children(GTK_CONTAINER(recent->entries));
  for (GList* child = old; child != nullptr; child = child->next)
    gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(old);
  const auto items = open_recent_items(*books);
  for (const CustomItem& custom : items) {
    gtk_menu_shell_append(GTK_MENU_SHELL(recent->entries),
                          make_item(custom.label, new ItemBinding{recent->desktop, custom.id}));
  }
  gtk_widget_show_all(recent->entries);
  gtk_widget_set_sensitive(recent->item, items.empty() ? FALSE : TRUE);
}

void free_recent(gpointer data, GClosure*) { delete static_cast<RecentMenu*>(data); }

GtkWidget* make_recent_menu(DesktopWindow& desktop, GtkWidget* parent) {
  GtkWidget* item = gtk_menu_item_new_with_label("Open Recent");
  GtkWidget* entries = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), entries);
  auto* recent = new RecentMenu{&desktop, item, entries};
  g_signal_connect_data(parent, "show", G_CALLBACK(refill_recent), recent, free_recent,
                        GConnectFlags{});
  return item;
}

GtkWidget* make_entry(DesktopWindow& desktop, const MenuEntry& entry, GtkWidget* parent,
                      GtkAccelGroup* accelerators) {
  if (std::holds_alternative<Separator>(entry)) return gtk_separator_menu_item_new();
  if (std::holds_alternative<RecentFilesMenu>(entry)) return make_recent_menu(desktop, parent);
  if (const auto* custom = std::get_if<CustomItem>(&entry)) {
    GtkWidget* item = make_item(custom->label, new ItemBinding{&desktop, custom->id});
    if (const auto shortcut = shortcut_for_item(custom->id)) {
      // The table's accelerators are literals, so their text ends in a NUL.
      add_shortcut(item, Shortcut{shortcut->accelerator.data(), shortcut->installed}, accelerators);
    }
    return item;
  }
  const NativeAction action = std::get<NativeItem>(entry).action;
  GtkWidget* item = make_item(std::string(native_label(action)), new ItemBinding{&desktop, action});
  if (action == NativeAction::Services || action == NativeAction::HideOthers ||
      action == NativeAction::ShowAll) {
    gtk_widget_set_sensitive(item, FALSE);
  }
  if (const auto shortcut = shortcut_for(action)) add_shortcut(item, *shortcut, accelerators);
  return item;
}

}  // namespace

GtkWidget* make_menu_bar(DesktopWindow& desktop, const MenuBar& menu, GtkAccelGroup* accelerators) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const Submenu& submenu : menu) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.title.c_str());
    GtkWidget* items = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(items), accelerators);
    for (const MenuEntry& entry : submenu.items) {
      gtk_menu_shell_append(GTK_MENU_SHELL(items), make_entry(desktop, entry, items, accelerators));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
    gtk_widget_set_sensitive(top, submenu.enabled ? TRUE : FALSE);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace quorvale::shell::gtk
