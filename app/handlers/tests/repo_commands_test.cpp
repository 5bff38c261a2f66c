// File, settings and configuration commands: which files each writes and which it leaves alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "handlers/repo.hpp"
#include "ledger/json.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

class RepoCommandsTest : public TempHome {
 protected:
  // This runs a command of its own, so console() afterwards holds the output of config; check the
  // console of an earlier command before calling it.
  std::string config_answer() { return ok("config"); }
};

TEST(BooksFileNameTest, DerivedCharacterByCharacter) {
  // Each character outside ASCII letters, digits, underscore and hyphen becomes one underscore,
  // and capitals become small. It goes by character and not by byte: "€€" is six bytes but gives
  // two underscores. Nothing is trimmed, and dots and slashes are replaced too, so "../etc" stays
  // a plain name inside the data folder.
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Personal Finances", "personal_finances.json"},
      {"Café 2024", "caf__2024.json"},
      {"My Books", "my_books.json"},
      {"my_books", "my_books.json"},
      {"", ".json"},
      {" a-b ", "_a-b_.json"},
      {"../etc", "___etc.json"},
      {"€€", "__.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(handlers::repo::books_file_name(c.name), c.file) << c.name;
}

TEST_F(RepoCommandsTest, NewFile) {
  start();
  // The answer is the list of accounts, empty for new books.
  EXPECT_EQ(ok("new_file", R"({"name":"Café 2024"})"), "[]");
  EXPECT_EQ(console(), "new_file Café 2024\n");
  const fs::path created = data_dir() / "caf__2024.json";
  const auto books = ledger::from_json<ledger::Books>(read_file(created));
  ASSERT_TRUE(books.has_value());
  EXPECT_EQ(books->name, "Café 2024");
  EXPECT_EQ(repo().config.last_file, (FileDetails{"Café 2024", created.string()}));
  // The settings file and the config answer are the same bytes, so one check covers what was
  // stored and what is reported.
  EXPECT_EQ(read_file(settings_file()), config_answer());
  EXPECT_NE(read_file(settings_file()).find(R"("recent_files":[{"name":"Café 2024","path":")"),
            std::string::npos);

  // Gives the books something to lose: had the refused new_file below replaced them, the account
  // would be gone.
  ok("add_account", R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
  const std::string settings_before = read_file(settings_file());
  const std::string books_before = read_file(created);
  // Another name for the same file name is refused and changes nothing.
  EXPECT_EQ(fails("new_file", R"({"name":"CAFÉ 2024"})"), "A file using this name already exists");
  EXPECT_EQ(console(), "new_file CAFÉ 2024\nA file using this name already exists\n");
  EXPECT_NE(ok("accounts").find("Bank"), std::string::npos);
  EXPECT_EQ(read_file(settings_file()), settings_before);
  EXPECT_EQ(read_file(created), books_before);

  // An empty name is accepted and its file is just the extension. It joins the recent files as the
  // second one; the refused name left no trace there.
  EXPECT_EQ(ok("new_file", R"({"name":""})"), "[]");
  EXPECT_TRUE(fs::exists(data_dir() / ".json"));
  EXPECT_EQ(repo().config.recent_files.size(), 2u);
}

// Browser mode's Open offers the books of the data folder: .json regular files only, by file
// name, each named as the recent list names it.
TEST_F(RepoCommandsTest, BooksFilesListsTheDataFolder) {
  start();
  ok("new_file", R"({"name":"Household"})");
  // Household was created by command and is in the recent list; these files are merely placed in
  // the folder. Of the three, archive.json alone should be offered, which leaves out other
  // extensions and names starting with a dot.
  for (const char* other : {"archive.json", "notes.txt", ".hidden.json"}) {
    ASSERT_TRUE(write_file(data_dir() / other, "{}").has_value()) << other;
  }
  // A folder whose name ends like a books file must not be listed either.
  fs::create_directory(data_dir() / "folder.json");
  const auto entry = [&](const std::string& name, const char* file) {
    return R"({"name":")" + name + R"(","path":")" + (data_dir() / file).string() + R"("})";
  };
  // Household keeps its capital, which its file name household.json does not have, so the name
  // comes from the recent list. The archive is not on that list and is named after its file.
  EXPECT_EQ(ok("books_files"), "[" + entry("archive", "archive.json") + "," +
                                   entry("Household", "household.json") + "]");
  EXPECT_EQ(console(), "");

  // A data folder that is gone holds no books.
  repo().config.data_dir = (data_dir() / "missing").string();
  EXPECT_EQ(ok("books_files"), "[]");
}

TEST_F(RepoCommandsTest, LoadFile) {
  new_books("First");
  ok("add_account", R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})");
  ok("new_file", R"({"name":"Second"})");
  const fs::path first = data_dir() / "first.json";
  const fs::path second = data_dir() / "second.json";
  // Valid JSON, but not books: this gets past the JSON parser and fails on the content.
  const fs::path not_books = home() / "other.json";
  write_file(not_books, R"({"id":"x"})");
  const fs::path flipped_bit = home() / "flipped.json";
  std::string flipped = read_file(first);
  // Flipping the top bit turns F, 0x46, into 0xC6, which in UTF-8 opens a two-byte character. The
  // i after it cannot continue one, so the file is no longer valid text.
  flipped[flipped.find("First")] ^= 0x80;
  write_file(flipped_bit, flipped);
  const fs::path pipe = home() / "books.pipe";
  // Opening a pipe for reading normally waits until someone writes to it. A loader that opened the
  // path before looking at its type could hang here instead of answering.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string settings = read_file(settings_file());
  const std::string second_bytes = read_file(second);

  struct Case {
    std::string path;
    std::string starts;
  };
  // The fourth path uses a file as if it were a folder, which the system reports as "Not a
  // directory". The pipe and the folder do exist and are refused for their type.
  const Case failures[] = {
      {(home() / "missing.json").string(), "Open file failed : "},
      {not_books.string(), "Parsing file json failed : "},
      {flipped_bit.string(), "Parsing file json failed : stream did not contain valid UTF-8"},
      {(not_books / "books.json").string(), "Open file failed : Not a directory"},
      {pipe.string(), pipe.string() + " is not a regular file"},
      {home().string(), home().string() + " is not a regular file"},
  };
  // After each failure the open books and the settings file must be as before, so a failed load
  // neither switches books nor enters the recent list.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.path);
    const std::string answer = fails("load_file", R"({"path":")" + c.path + R"("})");
    EXPECT_TRUE(answer.starts_with(c.starts)) << answer;
    EXPECT_EQ(console_lines().front(), "load_file: \"" + c.path + "\"");
    // The answer given to the caller is also printed on the console.
    EXPECT_NE(console().find(answer), std::string::npos);
    EXPECT_EQ(repo().books.name, "Second");
    EXPECT_EQ(read_file(settings_file()), settings);
  }
  // The refused files are not repaired or overwritten, and the pipe has not been replaced by a
  // regular file.
  EXPECT_EQ(read_file(not_books), R"({"id":"x"})");
  EXPECT_EQ(read_file(flipped_bit), flipped);
  EXPECT_TRUE(fs::is_fifo(pipe));
  // Still saving to the open file.
  ok("update_settings", R"({"settings":{"require_double_entry":true}})");
  // After all the failed loads, a change still reaches second.json.
  EXPECT_NE(read_file(second), second_bytes);

  // The answer of a load is the accounts of the books it opened.
  const std::string accounts = ok("load_file", R"({"path":")" + first.string() + R"("})");
  EXPECT_NE(accounts.find(R"("name":"Cash")"), std::string::npos);
  EXPECT_EQ(repo().config.last_file, (FileDetails{"First", first.string()}));
  // Loading a file already on the list moves it to the front and does not add it twice.
  ASSERT_EQ(repo().config.recent_files.size(), 2u);
  EXPECT_EQ(repo().config.recent_files[0].path, first.string());
  EXPECT_EQ(read_file(settings_file()), config_answer());
}

TEST_F(RepoCommandsTest, SettingsConfigAndAbout) {
  new_books();
  const fs::path books = data_dir() / "household.json";
  EXPECT_EQ(ok("settings"), R"({"require_double_entry":false})");
  EXPECT_EQ(console(), "Fetching settings\n");

  // The configuration goes to the settings file alone; the books must keep their bytes.
  const std::string books_before = read_file(books);
  ok("update_config",
     R"({"configSettings":{"display_date_format":"Regular","import_date_format":"%m/%d/%Y"}})");
  EXPECT_EQ(console(), "Updating config\n");
  EXPECT_EQ(read_file(books), books_before);
  const std::string settings = read_file(settings_file());
  EXPECT_TRUE(
      settings.ends_with(R"("display_date_format":"Regular","import_date_format":"%m/%d/%Y"})"))
      << settings;
  EXPECT_EQ(ok("config"), settings);
  EXPECT_EQ(console(), "Fetching config\n");

  const std::string about = ok("about");
  EXPECT_EQ(console(), "");
  EXPECT_TRUE(about.starts_with(R"({"version":"0.1.0-alpha","contact":"https://)")) << about;
  // The answer is the same on a second call.
  EXPECT_EQ(ok("about"), about);
}

// The number format and currency travel with the books' settings: saved in the books file only
// while chosen, answered by `settings`, named in the start line, and refused when unusable.
TEST_F(RepoCommandsTest, NumberFormatAndCurrencyAreBooksSettings) {
  new_books();
  const fs::path books = data_dir() / "household.json";
  // The bytes before any choice, compared again at the end of the test.
  const std::string plain = read_file(books);

  // Each update replaces the settings as a whole: the second case sends no currency, and the euro
  // sign of the first is gone. In the start line the currency stands in quotes and the number
  // format does not. The last case must stay last, because the refusals below expect its CHF to be
  // in force.
  const struct {
    const char* settings;
    const char* start_line;
  } chosen[] = {
      {R"({"require_double_entry":false,"number_format":"1.234,56","currency":"€"})",
       R"(Updating settings: Settings { require_double_entry: false, number_format: 1.234,56, currency: "€" })"},
      {R"({"require_double_entry":true,"number_format":"1'234.56"})",
       R"(Updating settings: Settings { require_double_entry: true, number_format: 1'234.56 })"},
      {R"({"require_double_entry":false,"currency":"CHF"})",
       R"(Updating settings: Settings { require_double_entry: false, currency: "CHF" })"},
  };
  for (const auto& c : chosen) {
    SCOPED_TRACE(c.settings);
    ok("update_settings", std::string(R"({"settings":)") + c.settings + "}");
    EXPECT_EQ(console_lines().front(), c.start_line);
    EXPECT_EQ(ok("settings"), c.settings);
    EXPECT_NE(read_file(books).find(std::string(R"("settings":)") + c.settings), std::string::npos);
  }

  // All three are refused before anything is changed, so neither the answer of settings nor the
  // books file moves.
  const struct {
    const char* settings;
    const char* error_part;
  } refused[] = {
      {R"({"require_double_entry":false,"number_format":"1,234"})", "unknown variant `1,234`"},
      {R"({"require_double_entry":false,"currency":"1€"})", "currency symbol or code"},
      {R"({"require_double_entry":false,"currency":"Euros!"})", "currency symbol or code"},
  };
  const std::string before = read_file(books);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.settings);
    const std::string error =
        fails("update_settings", std::string(R"({"settings":)") + c.settings + "}");
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    EXPECT_EQ(ok("settings"), R"({"require_double_entry":false,"currency":"CHF"})");
  }
  EXPECT_EQ(read_file(books), before);

  // Back to no choice: the books file has its first bytes again.
  ok("update_settings", R"({"settings":{"require_double_entry":false}})");
  EXPECT_EQ(read_file(books), plain);
}

TEST_F(RepoCommandsTest, ConfigurationWriteFailures) {
  new_books();
  // The stored configuration folder has gone.
  fs::remove_all(config_dir());
  const std::string update =
      fails("update_config",
            R"({"configSettings":{"display_date_format":"ISO","import_date_format":"%Y"}})");
  EXPECT_TRUE(update.starts_with("Error while saving config file: ")) << update;
  EXPECT_EQ(console_lines().back(), update);
  // The command answers with an error, yet the new date format stays in force: the change is made
  // in memory and is not taken back when saving fails.
  EXPECT_EQ(repo().config.display_date_format, DateFormat::ISO);  // kept in memory

  // The books file is written and the new books are open by the time saving the configuration
  // fails, so an error from new_file does not mean that nothing happened.
  const std::string created = fails("new_file", R"({"name":"Next"})");
  EXPECT_TRUE(created.starts_with("Error while saving config file: ")) << created;
  EXPECT_TRUE(fs::exists(data_dir() / "next.json"));
  EXPECT_EQ(repo().books.name, "Next");

  const std::string loaded =
      fails("load_file", R"({"path":")" + (data_dir() / "household.json").string() + R"("})");
  // Loading reports the same failure in other words, so this asks for an answer that is not empty
  // and lacks the usual opening.
  EXPECT_FALSE(loaded.starts_with("Error while saving config file")) << loaded;
  EXPECT_FALSE(loaded.empty());
  EXPECT_EQ(console_lines().back(), loaded);
  // The load took effect in memory despite its error: both the books and the last file are
  // Household again.
  EXPECT_EQ(repo().books.name, "Household");
  EXPECT_EQ(repo().config.last_file.name, "Household");
}

}  // namespace
}  // namespace quorvale::testing
