/*
 * Builds the menu bar as data and turns a chosen item's id back into an event for the page.
 * build_menu() makes the standard menu and passes it through customise_menu(), which swaps in the
 * application's submenus. The ids given to the custom items there, and by open_recent_items(), are
 * the keys that shortcut_for_item() and menu_event_for() later look up, so an id must be spelled
 * the same in each place.
 */
#include "menu.hpp"

#include <array>
#include <utility>

#include "bridge_protocol.hpp"

namespace quorvale::shell {
namespace {

// The prefix of an Open Recent item's id; the rest of the id is the file's path.
constexpr std::string_view kRecentPrefix = "recent:";

// Quit stays a native item, so it has no route in interface_event_for().
Submenu application_submenu(std::string_view app_name) {
  return Submenu{
      std::string(app_name),
      true,
      {CustomItem{"about", "About Quorvale"}, Separator{}, CustomItem{"preferences", "Preferences"},
       Separator{}, NativeItem{NativeAction::Quit}}};
}

// Nothing of the standard File submenu is carried over; its Close Window remains reachable through
// the standard Window submenu.
Submenu file_submenu() {
  return Submenu{
      "File", true, {CustomItem{"new", "New"}, CustomItem{"open", "Open"}, RecentFilesMenu{}}};
}

// The platform's Undo and Redo act only inside a text field; the application's take back
// changes of the books, and leave a focused text field to its own (the page decides).
Submenu edit_submenu(const Submenu& standard) {
  // Works on a copy and replaces entries in place, so the separator, the clipboard items and their
  // order stay as the standard menu has them.
  Submenu edit = standard;
  for (MenuEntry& entry : edit.items) {
    // `native` points into `entry`, so assigning a CustomItem to `entry` destroys what it points
    // at; the else below keeps it from being read after that.
    const auto* native = std::get_if<NativeItem>(&entry);
    if (native == nullptr) continue;
    if (native->action == NativeAction::Undo)
      entry = CustomItem{"undo", "Undo"};
    else if (native->action == NativeAction::Redo)
      entry = CustomItem{"redo", "Redo"};
  }
  return edit;
}

}  // namespace

// The views refer to string literals, so they stay valid for the whole run.
std::string_view native_label(NativeAction action) {
  switch (action) {
    case NativeAction::About: return "About";
    case NativeAction::Services: return "Services";
    case NativeAction::Hide: return "Hide";
    case NativeAction::HideOthers: return "Hide Others";
    case NativeAction::ShowAll: return "Show All";
    case NativeAction::Quit: return "Quit";
    case NativeAction::CloseWindow: return "Close Window";
    case NativeAction::Undo: return "Undo";
    case NativeAction::Redo: return "Redo";
    case NativeAction::Cut: return "Cut";
    case NativeAction::Copy: return "Copy";
    case NativeAction::Paste: return "Paste";
    case NativeAction::SelectAll: return "Select All";
    case NativeAction::EnterFullScreen: return "Enter Full Screen";
    case NativeAction::Minimize: return "Minimize";
    case NativeAction::Zoom: return "Zoom";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

StandardMenu standard_menu(std::string_view app_name) {
  using A = NativeAction;
  return {
      Submenu{std::string(app_name),
              true,
              {NativeItem{A::About}, Separator{}, NativeItem{A::Services}, Separator{},
               NativeItem{A::Hide}, NativeItem{A::HideOthers}, NativeItem{A::ShowAll}, Separator{},
               NativeItem{A::Quit}}},
      Submenu{"File", true, {NativeItem{A::CloseWindow}}},
      Submenu{"Edit",
              true,
              {NativeItem{A::Undo}, NativeItem{A::Redo}, Separator{}, NativeItem{A::Cut},
               NativeItem{A::Copy}, NativeItem{A::Paste}, NativeItem{A::SelectAll}}},
      Submenu{"View", true, {NativeItem{A::EnterFullScreen}}},
      Submenu{
          "Window",
          true,
          {NativeItem{A::Minimize}, NativeItem{A::Zoom}, Separator{}, NativeItem{A::CloseWindow}}},
  };
}

// `app_name` must be the name the standard menu was built with: a different one matches no title,
// and the standard application submenu would pass through unchanged.
MenuBar customise_menu(const StandardMenu& standard, std::string_view app_name) {
  MenuBar bar;
  for (const TopLevelEntry& entry : standard) {
    const auto* submenu = std::get_if<Submenu>(&entry);
    if (submenu == nullptr) continue;  // a stray top-level item has no place in a menu bar
    // Whole-title, case-sensitive comparisons: a "file" submenu is somebody else's and stays.
    if (submenu->title == "File") {
      bar.push_back(file_submenu());
    } else if (submenu->title == app_name) {
      bar.push_back(application_submenu(app_name));
    } else if (submenu->title == "Edit") {
      bar.push_back(edit_submenu(*submenu));
    } else {
      bar.push_back(*submenu);
    }
  }
  return bar;
}

MenuBar build_menu(std::string_view app_name) {
  return customise_menu(standard_menu(app_name), app_name);
}

std::optional<std::string_view> interface_event_for(std::string_view menu_id) {
  // An id added to a submenu above needs a row here, or choosing it yields no event.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kRoutes{{
      {"new", "file-new"},
      {"open", "file-open"},
      {"about", "about"},
      {"preferences", "preferences"},
      {"undo", "edit-undo"},
      {"redo", "edit-redo"},
  }};
  for (const auto& [id, event] : kRoutes) {
    if (id == menu_id) return event;
  }
  return std::nullopt;
}

// Ids without a row, such as "about" and the Open Recent items, have no shortcut.
std::optional<ItemShortcut> shortcut_for_item(std::string_view menu_id) {
  static constexpr std::array<std::pair<std::string_view, ItemShortcut>, 5> kShortcuts{{
      {"new", {"<Control>n", true}},
      {"open", {"<Control>o", true}},
      {"preferences", {"<Control>comma", true}},
      {"undo", {"<Control>z", false}},
      {"redo", {"<Control><Shift>z", false}},
  }};
  for (const auto& [id, shortcut] : kShortcuts) {
    if (id == menu_id) return shortcut;
  }
  return std::nullopt;
}

// A file named "Home" at /b/x gets the id "recent:/b/x" and the label "Home (/b/x)"; with an empty
// name the label is the path alone.
std::vector<CustomItem> open_recent_items(const std::vector<RecentBooks>& recent) {
  std::vector<CustomItem> items;
  items.reserve(recent.size());
  for (const RecentBooks& books : recent) {
    // The name alone may be shared by two files; the path tells them apart.
    items.push_back(
        CustomItem{std::string(kRecentPrefix) + books.path,
                   books.name.empty() ? books.path : books.name + " (" + books.path + ")"});
  }
  return items;
}

std::optional<MenuEvent> menu_event_for(std::string_view menu_id) {
  // The prefix alone carries no path, so a bare "recent:" falls through to the fixed routes,
  // matches none and gives nothing.
  if (menu_id.starts_with(kRecentPrefix) && menu_id.size() > kRecentPrefix.size()) {
    const std::string_view path = menu_id.substr(kRecentPrefix.size());
    // The path goes through js_string_literal() because quotes or backslashes in a file name would
    // otherwise break the JSON: the id "recent:/b/x" gives {"path":"/b/x"}.
    return MenuEvent{"file-open-recent", "{\"path\":" + js_string_literal(path) + "}"};
  }
  if (const auto event = interface_event_for(menu_id)) return MenuEvent{std::string(*event), "{}"};
  return std::nullopt;
}

}  // namespace quorvale::shell
