#include "menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace quorvale::shell {
namespace {

// One line per entry: "id=Label" for the application's items, the label for standard ones.
std::vector<std::string> lines(const Submenu& submenu) {
  std::vector<std::string> out;
  for (const MenuEntry& entry : submenu.items) {
    if (const auto* custom = std::get_if<CustomItem>(&entry)) {
      out.push_back(custom->id + "=" + custom->label);
    } else if (const auto* native = std::get_if<NativeItem>(&entry)) {
      out.emplace_back(native_label(native->action));
    } else if (std::holds_alternative<RecentFilesMenu>(entry)) {
      out.emplace_back("Open Recent >");
    } else {
      out.emplace_back("---");
    }
  }
  return out;
}

std::vector<std::string> titles(const MenuBar& bar) {
  std::vector<std::string> out;
  for (const Submenu& submenu : bar) out.push_back(submenu.title);
  return out;
}

TEST(FinishedMenu, HasFiveSubmenusWithTheirItemsInOrder) {
  const MenuBar bar = build_menu("Quorvale");
  ASSERT_EQ(titles(bar), (std::vector<std::string>{"Quorvale", "File", "Edit", "View", "Window"}));
  EXPECT_EQ(lines(bar[0]), (std::vector<std::string>{"about=About Quorvale", "---",
                                                     "preferences=Preferences", "---", "Quit"}));
  EXPECT_EQ(lines(bar[1]), (std::vector<std::string>{"new=New", "open=Open", "Open Recent >"}));
  EXPECT_EQ(lines(bar[2]), (std::vector<std::string>{"undo=Undo", "redo=Redo", "---", "Cut", "Copy",
                                                     "Paste", "Select All"}));
  EXPECT_EQ(lines(bar[3]), (std::vector<std::string>{"Enter Full Screen"}));
  EXPECT_EQ(lines(bar[4]), (std::vector<std::string>{"Minimize", "Zoom", "---", "Close Window"}));
  for (const Submenu& submenu : bar) EXPECT_TRUE(submenu.enabled) << submenu.title;
}

TEST(FinishedMenu, TheAboutLabelIsFixedWhateverTheApplicationIsCalled) {
  const MenuBar bar = build_menu("Ledgerly");
  ASSERT_EQ(bar.size(), 5u);
  EXPECT_EQ(bar[0].title, "Ledgerly");
  EXPECT_EQ(lines(bar[0]).front(), "about=About Quorvale");
}

// The walk over a standard menu that is not the usual one: only whole, case-sensitive title
// matches are replaced; other submenus pass through untouched; stray top-level items vanish.
TEST(MenuWalk, ReplacesOnlyExactTitlesAndDropsStrayItems) {
  const Submenu lower_file{"file", true, {NativeItem{NativeAction::CloseWindow}}};
  const Submenu padded_file{"File ", true, {NativeItem{NativeAction::Copy}}};
  const Submenu lower_app{"quorvale", true, {NativeItem{NativeAction::Quit}}};
  const Submenu longer_app{"Quorvale Pro", false, {NativeItem{NativeAction::Hide}}};
  const StandardMenu standard{
      CustomItem{"stray", "Stray"},
      lower_file,
      Submenu{"File", false, {NativeItem{NativeAction::CloseWindow}}},
      Separator{},
      padded_file,
      lower_app,
      NativeItem{NativeAction::Quit},
      longer_app,
      Submenu{"Quorvale", true, {NativeItem{NativeAction::About}}},
  };

  const MenuBar bar = customise_menu(standard, "Quorvale");

  ASSERT_EQ(titles(bar), (std::vector<std::string>{"file", "File", "File ", "quorvale",
                                                   "Quorvale Pro", "Quorvale"}));
  EXPECT_EQ(bar[0], lower_file);
  EXPECT_EQ(lines(bar[1]), (std::vector<std::string>{"new=New", "open=Open", "Open Recent >"}));
  EXPECT_TRUE(bar[1].enabled);  // the replacement is a new, enabled submenu
  EXPECT_EQ(bar[2], padded_file);
  EXPECT_EQ(bar[3], lower_app);
  EXPECT_EQ(bar[4], longer_app);
  EXPECT_EQ(lines(bar[5]).front(), "about=About Quorvale");
}

TEST(MenuWalk, AnEmptyMenuStaysEmpty) { EXPECT_TRUE(customise_menu({}, "Quorvale").empty()); }

TEST(MenuEvents, OnlyTheApplicationItemsBecomeInterfaceEvents) {
  static const struct {
    const char* menu_id;
    const char* event;  // nullptr: no event
  } cases[] = {
      {"new", "file-new"},   {"open", "file-open"},
      {"about", "about"},    {"preferences", "preferences"},
      {"New", nullptr},      {"quit", nullptr},
      {"close", nullptr},    {"file-new", nullptr},
      {"", nullptr},         {"about ", nullptr},
      {"undo", "edit-undo"}, {"redo", "edit-redo"},
      {"Undo", nullptr},     {"edit-undo", nullptr},
  };
  for (const auto& c : cases) {
    const auto event = interface_event_for(c.menu_id);
    if (c.event == nullptr) {
      EXPECT_FALSE(event.has_value()) << c.menu_id;
    } else {
      ASSERT_TRUE(event.has_value()) << c.menu_id;
      EXPECT_EQ(*event, c.event);
    }
  }
}

TEST(MenuEvents, EveryApplicationItemOfTheFinishedMenuIsRouted) {
  for (const Submenu& submenu : build_menu("Quorvale")) {
    for (const MenuEntry& entry : submenu.items) {
      if (const auto* custom = std::get_if<CustomItem>(&entry)) {
        EXPECT_TRUE(interface_event_for(custom->id).has_value()) << custom->id;
      }
    }
  }
}

// The usual keys: Ctrl+N, Ctrl+O and Ctrl+, for the application's items (Quit's Ctrl+Q is the
// platform's own), and Undo and Redo's keys shown but left to the page; no other item has one.
TEST(MenuShortcuts, TheApplicationItemsHaveTheUsualKeys) {
  static const struct {
    const char* menu_id;
    std::optional<ItemShortcut> shortcut;
  } cases[] = {
      {"new", ItemShortcut{"<Control>n", true}},
      {"open", ItemShortcut{"<Control>o", true}},
      {"preferences", ItemShortcut{"<Control>comma", true}},
      {"undo", ItemShortcut{"<Control>z", false}},
      {"redo", ItemShortcut{"<Control><Shift>z", false}},
      {"about", std::nullopt},
      {"recent:/a.json", std::nullopt},
      {"Open", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortcut_for_item(c.menu_id), c.shortcut) << c.menu_id;
  }
}

// Open Recent lists the configuration's files in their order; each choice sends the page the
// path it showed, escaped so that any path arrives whole.
TEST(OpenRecent, ListsTheRecentFilesAndAChoiceSendsItsPath) {
  const std::vector<RecentBooks> recent{
      {"Household", "/home/ann/Documents/Household.json"},
      {"", "/tmp/unnamed.json"},
      {"Odd \"one\"", "/tmp/odd \"quoted\"\\dir/é.json"},
  };
  const std::vector<CustomItem> items = open_recent_items(recent);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (CustomItem{"recent:/home/ann/Documents/Household.json",
                                  "Household (/home/ann/Documents/Household.json)"}));
  EXPECT_EQ(items[1], (CustomItem{"recent:/tmp/unnamed.json", "/tmp/unnamed.json"}));

  EXPECT_EQ(menu_event_for(items[0].id),
            (MenuEvent{"file-open-recent", R"({"path":"/home/ann/Documents/Household.json"})"}));
  EXPECT_EQ(menu_event_for(items[2].id),
            (MenuEvent{"file-open-recent", R"({"path":"/tmp/odd \"quoted\"\\dir/\u00e9.json"})"}));
  EXPECT_TRUE(open_recent_items({}).empty());
}

TEST(OpenRecent, OtherChoicesKeepTheirEventsAndAnEmptyPathIsNoChoice) {
  EXPECT_EQ(menu_event_for("open"), (MenuEvent{"file-open", "{}"}));
  EXPECT_EQ(menu_event_for("preferences"), (MenuEvent{"preferences", "{}"}));
  EXPECT_FALSE(menu_event_for("recent:").has_value());
  EXPECT_FALSE(menu_event_for("Recent:/a.json").has_value());
  EXPECT_FALSE(menu_event_for("quit").has_value());
}

}  // namespace
}  // namespace quorvale::shell
