// The native menu bar as plain data: the platform's standard menu, the walk that puts the
// application's own items into it, and the routing of menu choices to interface events.
// Nothing here knows a toolkit; gtk_menu.cpp renders the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvale::shell {

// The platform's own items: they act on the window or the page and send the application nothing.
enum class NativeAction : std::uint8_t {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  EnterFullScreen,
  Minimize,
  Zoom,
};

// An item of the application's own: choosing it raises a menu event carrying `id`.
struct CustomItem {
  std::string id;
  std::string label;
  friend bool operator==(const CustomItem&, const CustomItem&) = default;
};

struct NativeItem {
  NativeAction action;
  friend bool operator==(const NativeItem&, const NativeItem&) = default;
};

struct Separator {
  friend bool operator==(const Separator&, const Separator&) = default;
};

// The place of File › Open Recent: a submenu whose items are made from the configuration's
// recent files each time it is shown (open_recent_items), as the list changes while running.
struct RecentFilesMenu {
  friend bool operator==(const RecentFilesMenu&, const RecentFilesMenu&) = default;
};

using MenuEntry = std::variant<CustomItem, NativeItem, Separator, RecentFilesMenu>;

struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuEntry> items;
  friend bool operator==(const Submenu&, const Submenu&) = default;
};

// A menu as the platform hands it over: top-level entries may be stray items as well as submenus.
using TopLevelEntry = std::variant<Submenu, CustomItem, NativeItem, Separator, RecentFilesMenu>;
using StandardMenu = std::vector<TopLevelEntry>;

// The finished menu bar: submenus only, in display order.
using MenuBar = std::vector<Submenu>;

std::string_view native_label(NativeAction action);

// The platform's standard application menu: the application submenu (titled `app_name`),
// then "File", "Edit", "View" and "Window".
StandardMenu standard_menu(std::string_view app_name);

// Keeps the standard menu's submenus in order, replacing the one titled exactly "File" and the
// one titled exactly `app_name` with the application's own, and in the one titled exactly
// "Edit" the native Undo and Redo with the application's; drops stray top-level items.
MenuBar customise_menu(const StandardMenu& standard, std::string_view app_name);

// The finished menu bar for the application called `app_name`.
MenuBar build_menu(std::string_view app_name);

// The interface event a menu choice sends to the page, if the item is routed at all.
std::optional<std::string_view> interface_event_for(std::string_view menu_id);

// The keyboard shortcut of an application item, in GTK's accelerator notation ("<Control>n").
// Undo and Redo only show theirs: the page handles those keys itself, so a text field with the
// focus keeps its own Ctrl+Z.
struct ItemShortcut {
  std::string_view accelerator;
  bool installed = true;  // false: shown in the menu only

  friend bool operator==(const ItemShortcut&, const ItemShortcut&) = default;
};
std::optional<ItemShortcut> shortcut_for_item(std::string_view menu_id);

// A books file of the configuration's recent list, as File › Open Recent shows it.
struct RecentBooks {
  std::string name;
  std::string path;
};

// The items of File › Open Recent, in the list's order (most recent first). Each item's id
// carries the file's path, so a choice still opens the file it showed if the list changes.
std::vector<CustomItem> open_recent_items(const std::vector<RecentBooks>& recent);

// An interface event with its payload, as a menu choice sends it.
struct MenuEvent {
  std::string event;
  std::string payload_json;
  friend bool operator==(const MenuEvent&, const MenuEvent&) = default;
};

// What a menu choice sends to the page: the routed items' events with an empty payload, and
// for an Open Recent item "file-open-recent" with {"path": ...}.
std::optional<MenuEvent> menu_event_for(std::string_view menu_id);

}  // namespace quorvale::shell
