#include "documents_dir.hpp"

#include <gtest/gtest.h>

#include "test_support/environment.hpp"
#include "test_support/files.hpp"
#include "test_support/temp_dir.hpp"

namespace quorvale::shell {
namespace {

namespace fs = std::filesystem;

TEST(DocumentsDir, TakesTheDocumentsLineOfUserDirsAsTheDesktopWritesIt) {
  const fs::path home = "/home/ada";
  static const struct {
    const char* what;
    const char* text;
    std::optional<fs::path> found;
  } cases[] = {
      {"the usual line", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", home / "Documents"},
      {"among the others, after a comment",
       "# written by "
       "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/"
       "Papers\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
       home / "Papers"},
      {"an absolute folder", "XDG_DOCUMENTS_DIR=\"/srv/papers\"", "/srv/papers"},
      {"the home folder itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"", home},
      {"trailing slashes", "XDG_DOCUMENTS_DIR=\"$HOME/Papers//\"", home / "Papers"},
      {"blanks around the sign", "  XDG_DOCUMENTS_DIR = \"$HOME/Papers\"", home / "Papers"},
      {"the last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"",
       home / "New"},
      {"a relative folder is no folder", "XDG_DOCUMENTS_DIR=\"Papers\"", std::nullopt},
      {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Papers", std::nullopt},
      {"unclosed quote", "XDG_DOCUMENTS_DIR=\"$HOME/Papers", std::nullopt},
      {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", std::nullopt},
      {"another folder's line", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(documents_dir_in(c.text, home), c.found);
  }
}

// A private home whose configuration folder is where the desktop keeps user-dirs.dirs.
TEST(UsersDocumentsDir, IsTheFolderUserDirsNamesElseTheHomeFolder) {
  const test_support::TempDir home("quorvale-documents");
  const test_support::EnvVar home_var("HOME", home.path().c_str());
  const test_support::EnvVar config_var("XDG_CONFIG_HOME", (home / "config").c_str());
  EXPECT_EQ(documents_dir(), home.path()) << "no user-dirs.dirs";
  fs::create_directories(home / "config");
  ASSERT_TRUE(test_support::write_file(home / "config" / "user-dirs.dirs",
                                       "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
  EXPECT_EQ(documents_dir(), home / "Papers");
}

}  // namespace
}  // namespace quorvale::shell
