// Start-up: directories, settings.json first run and reading, the recent-files list.
#include "startup/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <vector>

#include "ledger/json.hpp"
#include "startup/analytics.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

// The entries of a folder, less the hidden lock files that open books leave beside themselves.
std::vector<fs::directory_entry> user_files(const fs::path& folder) {
  std::vector<fs::directory_entry> files;
  for (const auto& item : fs::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (!(name.starts_with('.') && name.ends_with(".lock"))) files.push_back(item);
  }
  return files;
}

constexpr const char* kUuidPattern =
    "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

std::string settings_json(const std::string& id, const std::string& data_dir,
                          const std::string& config_dir, const std::string& last_path) {
  return R"({"id":")" + id + R"(","version":"0.1.0-alpha","data_dir":")" + data_dir +
         R"(","config_dir":")" + config_dir + R"(","last_file":{"name":"Home","path":")" +
         last_path + R"("},"recent_files":[{"name":"Home","path":")" + last_path +
         R"("}],"display_date_format":"US","import_date_format":"%m/%d/%Y"})";
}

class StartupTest : public TempHome {};

TEST_F(StartupTest, FirstStartCreatesTheDirectoriesAndWritesDefaultSettings) {
  start();
  ASSERT_TRUE(fs::is_directory(data_dir()));
  ASSERT_TRUE(fs::is_directory(config_dir()));
  const std::string written = read_file(settings_file());
  const std::regex expected(std::string(R"(\{"id":")") + kUuidPattern +
                            R"(","version":"0\.1\.0-alpha","data_dir":")" + data_dir().string() +
                            R"(","config_dir":")" + config_dir().string() +
                            R"(","last_file":\{"name":"","path":""\},"recent_files":\[\],)"
                            R"("display_date_format":"Locale","import_date_format":"%d/%m/%Y"\})");
  EXPECT_TRUE(std::regex_match(written, expected)) << written;
  const auto lines = console_lines();
  EXPECT_EQ(ok("config"), written);

  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "load config from: \"" + settings_file().string() + "\"");
  EXPECT_EQ(lines[1], "Open settings file failed : NotFound");
  EXPECT_EQ(lines[2], "Config not found so performing initial setup...");
  EXPECT_TRUE(lines[3].starts_with("config: Ok(Config { id: ")) << lines[3];

  EXPECT_EQ(repo().books.name, "My Books");
  EXPECT_TRUE(repo().books.accounts.empty());
  const Analytics analytics = analytics_of(repo());
  EXPECT_EQ(analytics.id, repo().config.id);
  EXPECT_EQ(to_json(analytics),
            R"({"id":")" + repo().config.id +
                R"(","num_books":0,"num_accounts":0,"num_schedules":0,"num_transactions":0})");
}

TEST_F(StartupTest, StoredSettingsAreUsedAsStored) {
  // A configuration copied from elsewhere: read from the looked-up place, written to its own
  // config_dir; new books go into its own data_dir.
  const fs::path other_config = home() / "elsewhere" / "config";
  const fs::path other_data = home() / "elsewhere" / "data";
  fs::create_directories(other_config);
  fs::create_directories(other_data);
  fs::create_directories(config_dir());
  const std::string stored =
      settings_json("6f9619ff-8b86-4011-b42d-00c04fc964ff", other_data.string(),
                    other_config.string(), (home() / "gone.json").string());
  write_file(settings_file(), stored);

  start();
  EXPECT_EQ(repo().books.name, "My Books");  // the last file is gone
  EXPECT_NE(console().find("Open file failed : "), std::string::npos);
  EXPECT_EQ(ok("config"), stored);
  EXPECT_EQ(read_file(settings_file()), stored);  // kept unchanged

  ok("new_file", R"({"name":"Second"})");
  EXPECT_TRUE(fs::exists(other_data / "second.json"));
  EXPECT_TRUE(fs::exists(other_config / "settings.json"));
  EXPECT_EQ(read_file(settings_file()), stored);
}

// A last books file that is there but cannot be loaded is never replaced: the start goes on
// as if no books file were known, says why, and a change has nowhere to be saved.
TEST_F(StartupTest, ALastBooksFileThatCannotBeLoadedIsNeverReplaced) {
  const fs::path plain = home() / "plain.json";
  write_file(plain, "keep");
  fs::create_directories(home() / "folder.json");
  ASSERT_EQ(::mkfifo((home() / "books.pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", home() / "device.json");
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {plain / "books.json", "Open file failed : Not a directory"},
      {home() / "folder.json", (home() / "folder.json").string() + " is not a regular file"},
      {home() / "books.pipe", (home() / "books.pipe").string() + " is not a regular file"},
      {home() / "device.json", (home() / "device.json").string() + " is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    fs::create_directories(config_dir());
    fs::create_directories(data_dir());
    const std::string stored =
        settings_json("6f9619ff-8b86-4011-b42d-00c04fc964ff", data_dir().string(),
                      config_dir().string(), c.path.string());
    write_file(settings_file(), stored);
    const auto before = user_files(home());

    start();
    EXPECT_NE(console().find("Could not load the books file \"" + c.path.string() + "\": " +
                             c.reason + ". Starting without books; the file is left as it is.\n"),
              std::string::npos)
        << console();
    EXPECT_EQ(repo().books.name, "My Books");
    EXPECT_NE(ok("start_notice").find(c.reason), std::string::npos) << "the page shows why";
    EXPECT_EQ(repo().config.last_file, FileDetails{});
    EXPECT_EQ(fails("add_account",
                    R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})"),
              "The change is kept but the books file could not be saved: no books file is open; "
              "create new books or open a books file");

    EXPECT_EQ(user_files(home()), before);
    EXPECT_EQ(read_file(plain), "keep");
    EXPECT_TRUE(fs::is_directory(home() / "folder.json"));
    EXPECT_TRUE(fs::is_fifo(home() / "books.pipe"));
    EXPECT_EQ(read_file(settings_file()), stored);  // the next start tries the file again
  }
}

// Repeated starts with the same unparsable books file (five read-only calls, say) keep one copy
// of it, and each start goes on with empty books.
TEST_F(StartupTest, RepeatedStartsWithAnUnparsableBooksFileKeepOneCopy) {
  fs::create_directories(data_dir());
  const fs::path books = data_dir() / "home.json";
  std::string text = ledger::to_json(ledger::Books::build_empty("Home"));
  text[text.find("Home")] ^= 0x80;  // 'H' becomes a lead byte with no continuation
  write_file(books, text);
  fs::create_directories(config_dir());
  write_file(settings_file(),
             settings_json("6f9619ff-8b86-4011-b42d-00c04fc964ff", data_dir().string(),
                           config_dir().string(), books.string()));
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    start();
    EXPECT_EQ(repo().books.name, "My Books");
    EXPECT_NE(console().find("Parsing file json failed : stream did not contain valid UTF-8\n"),
              std::string::npos)
        << console();
    EXPECT_NE(console().find(run == 0 ? "The unreadable books file was kept as "
                                      : "The unreadable books file is already kept as "),
              std::string::npos)
        << console();
    std::size_t files = 0;
    for (const auto& item : user_files(data_dir())) {
      ++files;
      if (item.path() != books) {
        EXPECT_EQ(read_file(item.path()), text);
      }
    }
    EXPECT_EQ(files, 2u);
  }
}

// Books that stopped parsing (one stray byte at the end) are never replaced by the empty books
// the application starts with: there is no save target, in this process or another, until the
// user chooses what to do, and the notice says where the kept copy is.
TEST_F(StartupTest, UnparsableLastBooksWaitForTheUsersChoice) {
  new_books("Home");
  add_account("Bank", "Asset", "10");
  const fs::path books = repo().config.last_file.path;
  stop();
  const std::string text = read_file(books) + "x";
  write_file(books, text);

  start();
  const std::string notice = ok("start_notice");
  EXPECT_NE(notice.find("Could not load the books file \\\"" + books.string() +
                        "\\\": Parsing file json failed : trailing characters"),
            std::string::npos)
      << notice;
  const std::string unreadable = ok("unreadable_books");
  const std::string copy_start = R"(","copy":")";
  ASSERT_NE(unreadable.find(copy_start), std::string::npos) << unreadable;
  EXPECT_TRUE(unreadable.starts_with(R"({"path":")" + books.string() + copy_start));
  const std::string copy =
      unreadable.substr(unreadable.find(copy_start) + copy_start.size(),
                        unreadable.size() - 2 - unreadable.find(copy_start) - copy_start.size());
  EXPECT_TRUE(copy.starts_with(books.string() + ".unreadable-")) << copy;
  EXPECT_EQ(read_file(copy), text);
  EXPECT_NE(notice.find("A copy of it is kept at \\\"" + copy +
                        "\\\". Open the kept copy, or start new books here."),
            std::string::npos)
      << notice;
  const std::string bank =
      R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})";
  EXPECT_EQ(fails("add_account", bank),
            "The change is kept but the books file could not be saved: no books file is open; "
            "create new books or open a books file");
  // A command-line change beside it finds the same and saves nothing either.
  const Finished beside = test_support::run(executable({"call", "add_account", bank}));
  EXPECT_NE(beside.status, 0);
  EXPECT_EQ(read_file(books), text);

  // "Open the kept copy" hands it to the desktop's opener, as one argument.
  const fs::path bin = home() / "bin";
  fs::create_directories(bin);
  write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  {
    EnvVar path_var("PATH");
    path_var.set(bin.string() + ":/usr/bin:/bin");
    EXPECT_EQ(ok("open_kept_copy"), "null");
  }
  EXPECT_EQ(read_file(bin / "opened"), copy);

  // "Start new books here": new books in the file's place, its bytes still in the copy.
  EXPECT_EQ(ok("start_new_books_here"), "[]");
  EXPECT_EQ(read_file(copy), text);
  EXPECT_EQ(ledger::from_json<ledger::Books>(read_file(books))->name, "My Books");
  EXPECT_EQ(repo().config.last_file.path, books.string());
  EXPECT_EQ(ok("start_notice"), "null");
  EXPECT_EQ(ok("unreadable_books"), "null");
  ok("add_account", bank);
  EXPECT_NE(read_file(books).find("Bank"), std::string::npos);
  EXPECT_EQ(fails("start_new_books_here"),
            "The books opened at start were read; there is no unreadable books file to act on");
}

TEST_F(StartupTest, UnknownKeysAreReadAndDroppedAtTheNextWrite) {
  fs::create_directories(config_dir());
  std::string stored = settings_json("6f9619ff-8b86-4011-b42d-00c04fc964ff", data_dir().string(),
                                     config_dir().string(), "");
  stored.insert(1, R"("theme":"dark",)");
  write_file(settings_file(), stored);
  start();
  EXPECT_EQ(repo().config.display_date_format, DateFormat::US);
  ok("update_config",
     R"({"configSettings":{"display_date_format":"ISO","import_date_format":"%Y-%m-%d"}})");
  const std::string rewritten = read_file(settings_file());
  EXPECT_EQ(rewritten.find("theme"), std::string::npos);
  EXPECT_NE(rewritten.find(R"("display_date_format":"ISO","import_date_format":"%Y-%m-%d"})"),
            std::string::npos);
}

// Each of these is not a configuration: start-up writes first-run values and keeps the
// unreadable bytes beside the new file.
TEST_F(StartupTest, UnreadableSettingsAreKeptAsACopyAndReplacedByFirstRunValues) {
  const std::string good = settings_json("6f9619ff-8b86-4011-b42d-00c04fc964ff",
                                         data_dir().string(), config_dir().string(), "");
  struct Case {
    std::string name;
    std::string content;
    std::string printed;  // the parser line, empty when nothing is printed
  };
  std::vector<Case> cases;
  for (const char* key : {"id", "version", "data_dir", "config_dir", "last_file", "recent_files",
                          "display_date_format", "import_date_format"}) {
    // Drop the member by renaming its key.
    std::string content = good;
    const std::string quoted_key = std::string("\"") + key + "\":";
    content.replace(content.find(quoted_key), quoted_key.size(), std::string("\"x") + key + "\":");
    cases.push_back(
        {std::string("missing ") + key, content,
         std::string("Parsing settings file json failed : missing field `") + key + "`"});
  }
  cases.push_back({"duplicate", R"({"version":"1",)" + good.substr(1),
                   "Parsing settings file json failed : duplicate field `version`"});
  std::string bad_format = good;
  bad_format.replace(bad_format.find("\"US\""), 4, "\"us\"");
  cases.push_back({"bad date format", bad_format,
                   "Parsing settings file json failed : unknown variant `us`, expected one of "
                   "`Locale`, `Regular`, `US`, `ISO`"});
  cases.push_back({"interrupted write", good.substr(0, good.size() / 2),
                   "Parsing settings file json failed : "});
  cases.push_back({"not text", "{\"id\":\"\xff\xfe\"}", ""});
  cases.push_back({"nested far too deep", R"({"recent_files":)" + std::string(100'000, '['),
                   "Parsing settings file json failed : nested deeper than 256 levels"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(config_dir());
    fs::create_directories(config_dir());
    write_file(settings_file(), c.content);
    start();
    EXPECT_NE(repo().config.id, "6f9619ff-8b86-4011-b42d-00c04fc964ff");
    EXPECT_TRUE(repo().config.recent_files.empty());
    EXPECT_EQ(repo().config.display_date_format, DateFormat::Locale);
    EXPECT_EQ(repo().config.import_date_format, "%d/%m/%Y");
    EXPECT_EQ(read_file(settings_file()), to_json(repo().config));
    if (!c.printed.empty()) {
      EXPECT_NE(console().find(c.printed), std::string::npos) << console();
    } else {
      EXPECT_EQ(console().find("Parsing settings file json failed"), std::string::npos);
    }
    EXPECT_NE(console().find("Config not found so performing initial setup..."), std::string::npos);

    std::vector<fs::path> copies;
    for (const auto& item : fs::directory_iterator(config_dir())) {
      if (item.path().filename().string().starts_with("settings.json.unreadable-"))
        copies.push_back(item.path());
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_file(copies[0]), c.content);
    EXPECT_NE(console().find("Kept a copy of the unreadable settings file at \"" +
                             copies[0].string() + "\""),
              std::string::npos);
  }
}

TEST_F(StartupTest, XdgDefaultsAndRelativeXdgValues) {
  EnvVar data_home("XDG_DATA_HOME");
  EnvVar config_home("XDG_CONFIG_HOME");
  data_home.unset();
  config_home.set("relative/config");  // not absolute: ignored
  start();
  EXPECT_EQ(repo().config.data_dir, (home() / ".local/share/com.quorvale.money").string());
  EXPECT_EQ(repo().config.config_dir, (home() / ".config/com.quorvale.money").string());
  EXPECT_TRUE(fs::exists(home() / ".config/com.quorvale.money/settings.json"));
}

TEST_F(StartupTest, DirectoryFallbacks) {
  // The configuration folder cannot be created: settings.json lives in the data folder.
  write_file(home() / "config", "a file where a folder should be");
  start();
  EXPECT_EQ(repo().config.config_dir, data_dir().string());
  EXPECT_TRUE(fs::exists(data_dir() / "settings.json"));
}

TEST_F(StartupTest, NeitherFolderUsableFailsTheStartUp) {
  // Data folder falls back to ~/com.quorvale.money (not created), configuration folder to that.
  write_file(home() / "config", "file");
  write_file(home() / "data", "file");
  std::ostringstream console_stream;
  auto repo = Repo::load_startup(console_stream);
  const std::string console = console_stream.str();
  ASSERT_FALSE(repo.has_value());
  EXPECT_TRUE(repo.error().error.starts_with("Error while trying to write config file: "))
      << repo.error().error;
  EXPECT_FALSE(fs::exists(home() / "com.quorvale.money"));
  EXPECT_NE(
      console.find("config: Err(BooksError { error: \"Error while trying to write config file: "),
      std::string::npos);
}

// The undo memory setting is optional: a file without it keeps its bytes, one with it keeps the
// value, and a value out of range makes the file unreadable like any other bad member.
TEST(ConfigTest, TheUndoMemorySettingIsWrittenOnlyWhenSet) {
  Config config;
  config.id = "6f9619ff-8b86-4011-b42d-00c04fc964ff";
  const std::string without = to_json(config);
  EXPECT_EQ(without.find("undo_memory_mb"), std::string::npos);
  EXPECT_EQ(config_from_json(without).value(), config);
  EXPECT_EQ(to_json(config_from_json(without).value()), without);

  config.undo_memory_mb = 64;
  const std::string with = to_json(config);
  EXPECT_EQ(with, without.substr(0, without.size() - 1) + R"(,"undo_memory_mb":64})");
  EXPECT_EQ(config_from_json(with).value(), config);

  for (const char* value : {"0", "-1", "1.5", "\"64\"", "1048577"}) {
    SCOPED_TRACE(value);
    const auto read = config_from_json(without.substr(0, without.size() - 1) +
                                       ",\"undo_memory_mb\":" + value + "}");
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().starts_with("invalid undo_memory_mb ")) << read.error();
  }
}

TEST(ConfigTest, RecentFiles) {
  Config config;
  config.set_last_from_path("/b/one.json", "One");
  config.set_last_from_path("/b/two.json", "Two");
  config.set_last({"Three", "/b/three.json"});
  EXPECT_EQ(config.recent_files,
            (std::vector<FileDetails>{
                {"Three", "/b/three.json"}, {"Two", "/b/two.json"}, {"One", "/b/one.json"}}));
  // Opened again under another name: moves to the front with its old name.
  config.set_last_from_path("/b/one.json", "Renamed");
  EXPECT_EQ(config.last_file, (FileDetails{"Renamed", "/b/one.json"}));
  EXPECT_EQ(config.recent_files.front(), (FileDetails{"One", "/b/one.json"}));
  EXPECT_EQ(config.recent_files.size(), 3u);
  // Created again: replaces the entry with the new details.
  config.set_last({"New two", "/b/two.json"});
  EXPECT_EQ(config.recent_files,
            (std::vector<FileDetails>{
                {"New two", "/b/two.json"}, {"One", "/b/one.json"}, {"Three", "/b/three.json"}}));
  // The same file by another spelling is another entry.
  config.set_last_from_path("/b//two.json", "Two");
  EXPECT_EQ(config.recent_files.size(), 4u);
}

TEST(ConfigTest, WritingRefusesPathsThatAreNotUtf8) {
  const test_support::TempDir temp;
  const fs::path& dir = temp.path();
  Config config;
  config.id = "6f9619ff-8b86-4011-b42d-00c04fc964ff";
  config.last_file = {"Odd", "/tmp/\xff.json"};
  const auto written = write_config(dir / "settings.json", config);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "path contains invalid UTF-8 characters");
  EXPECT_FALSE(fs::exists(dir / "settings.json"));
  config.last_file.path = "/tmp/ok.json";
  ASSERT_TRUE(write_config(dir / "settings.json", config).has_value());
  EXPECT_EQ(config_from_json(read_file(dir / "settings.json")), config);
}

}  // namespace
}  // namespace quorvale::testing
