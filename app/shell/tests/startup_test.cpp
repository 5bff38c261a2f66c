// The executable's start-up, run as a process on a temporary HOME: what happens before any
// window, and what happens when there is no display to open one on.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_support/build_paths.hpp"
#include "test_support/environment.hpp"
#include "test_support/files.hpp"
#include "test_support/process.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::Finished;

// Runs the executable with exactly `env`. With `stop_at`, the process is ended with SIGTERM once
// its standard output contains that text (a server that would otherwise run on).
Finished run_quorvale(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& stop_at = {},
                      const std::string& executable = build_paths::executable) {
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), args.begin(), args.end());
  test_support::Process process({std::move(argv), env, ""});
  if (!stop_at.empty() && process.wait_for_output(stop_at)) return process.stop();
  return process.finish();
}

class Startup : public ::testing::Test {
 protected:
  // A private HOME with no display; `extra` adds or overrides variables.
  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    return test_support::private_home_environment(home_, extra);
  }

  fs::path settings_file() const { return home_ / ".config/com.quorvale.money/settings.json"; }

  // A copy of the executable in a folder of its own, where it looks for its modules; the
  // browser module is put beside it unless `with_browser` is false.
  fs::path installed_copy(bool with_browser = true) const {
    const fs::path folder = home_ / "installed";
    fs::create_directories(folder);
    fs::copy_file(build_paths::executable, folder / "quorvale");
    if (with_browser) fs::create_symlink(kBrowserModule, folder / kBrowserModule.filename());
    return folder / "quorvale";
  }

  const fs::path kWindowModule = build_paths::window_module;
  const fs::path kBrowserModule = build_paths::browser_module;

  test_support::TempDir folder_{"quorvale-startup"};
  const fs::path home_ = folder_.path();
};

TEST_F(Startup, AStateThatCannotLoadStopsBeforeAnythingElseWithTheReason) {
  // Every folder the state could live in sits under a plain file, so settings.json cannot be
  // written.
  const fs::path blocker = home_ / "blocker";
  test_support::write_file(blocker, "not a folder");
  const auto run = run_quorvale(
      {}, {"PATH=/usr/bin:/bin", "HOME=" + blocker.string(), "XDG_CONFIG_HOME=" + blocker.string(),
           "XDG_DATA_HOME=" + blocker.string(), "DISPLAY=:9999", "DO_NOT_TRACK=1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("Unable to initialise app: ")) << run.err;
  EXPECT_NE(run.err.find("settings.json"), std::string::npos)
      << "the reason is missing: " << run.err;
  // No later step ran: no usage-event line, no attempt at a window.
  EXPECT_EQ(run.out.find("Usage event"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("Running the application failed"), std::string::npos) << run.err;
}

TEST_F(Startup, WithoutADisplayItSaysSoInOneLineAndServesTheBrowserInstead) {
  const auto run = run_quorvale({}, environment(), "?token=");
  const std::string line =
      "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): starting browser mode instead.\n"
      "http://127.0.0.1:";
  EXPECT_NE(run.out.find(line), std::string::npos) << run.out << run.err;
  EXPECT_TRUE(fs::exists(settings_file())) << "the state is loaded first";
}

TEST_F(Startup, AnEmptyDisplayVariableIsNoDisplay) {
  const auto run = run_quorvale({}, environment({"DISPLAY=", "WAYLAND_DISPLAY="}), "?token=");
  EXPECT_NE(run.out.find("No display"), std::string::npos) << run.out << run.err;
}

TEST_F(Startup, AnUnreachableDisplayFailsWithTheShellsError) {
  const auto run = run_quorvale({}, environment({"DISPLAY=:9999"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Running the application failed: cannot open the display :9999"),
            std::string::npos)
      << run.err;
}

TEST_F(Startup, AWindowModuleThatCannotBeLoadedIsOneLineAndBrowserModeInstead) {
  const fs::path executable = installed_copy();
  const fs::path window = executable.parent_path() / kWindowModule.filename();
  const struct {
    const char* what;
    std::function<void()> put;
    const char* reason;
  } cases[] = {
      {"missing", [] {}, "No such file or directory"},
      {"not a shared object", [&] { std::ofstream(window) << std::string(200, 'x'); },
       "invalid ELF header"},
      {"a shared object without the window's entry",
       [&] { fs::create_symlink(kBrowserModule, window); },
       "undefined symbol: quorvale_window_module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(window);
    c.put();
    const auto run =
        run_quorvale({}, environment({"DISPLAY=:9999"}), "?token=", executable.string());
    EXPECT_TRUE(run.err.starts_with("The window could not be loaded (" + window.string()))
        << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("): starting browser mode instead.\n")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    EXPECT_NE(run.out.find("\nhttp://127.0.0.1:"), std::string::npos) << run.out;
  }
}

TEST_F(Startup, ServeWithoutItsModuleSaysSoAndStops) {
  const fs::path executable = installed_copy(false);
  const auto run = run_quorvale({"serve"}, environment(), {}, executable.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("Browser mode could not be loaded: " +
                                  (executable.parent_path() / kBrowserModule.filename()).string()))
      << run.err;
  EXPECT_EQ(run.out.find("http://"), std::string::npos) << run.out;
}

// `quorvale call` is started again and again; its start stays cheap only while the executable
// links the C++ runtime, simdjson and the rest statically. A shared library added to it would
// show here first (the loader lists what it would map, and runs nothing).
TEST_F(Startup, TheExecutableMapsTheCLibraryAlone) {
  const auto run = run_quorvale({"call", "about"}, environment({"LD_TRACE_LOADED_OBJECTS=1"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> allowed{"linux-vdso.so.1", "libc.so.6", "ld-linux-x86-64.so.2"};
  std::size_t libraries = 0;
  for (const std::string& line : test_support::lines_of(run.out)) {
    const std::size_t name_at = line.find_first_not_of(" \t");
    if (name_at == std::string::npos) continue;
    std::string name = line.substr(name_at, line.find_first_of(" \t", name_at) - name_at);
    name = fs::path(name).filename().string();
    ++libraries;
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end())
        << name << " is mapped at every start:\n"
        << run.out;
  }
  EXPECT_GE(libraries, 2u) << "the loader listed nothing:\n" << run.out;
}

TEST_F(Startup, UnknownWordsAreRefusedBeforeTheStateIsTouched) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"--automation", "extra"},
        std::vector<std::string>{"window"}}) {
    const auto run = run_quorvale(args, environment());
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_NE(run.err.find("usage: quorvale"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(settings_file()));
}

// What a file manager's "Open With" runs: the books at the path are open when the page starts,
// and remembered as the last file, as the menu's Open leaves them.
TEST_F(Startup, APathArgumentOpensThoseBooksAsOpenDoes) {
  for (const char* name : {"First", "Second"}) {
    const auto made = run_quorvale({"call", "new_file", std::string(R"({"name":")") + name + "\"}"},
                                   environment());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
  }
  const std::string first_path = (home_ / ".local/share/com.quorvale.money/first.json").string();
  ASSERT_TRUE(fs::exists(first_path));

  const auto run = run_quorvale({first_path}, environment(), "?token=");
  EXPECT_NE(run.out.find("load_file: \"" + first_path + "\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("http://127.0.0.1:"), std::string::npos) << run.out << run.err;
  const auto after = test_support::read_file(settings_file());
  const auto last_at = after.find(R"("last_file")");
  ASSERT_NE(last_at, std::string::npos) << after;
  const std::string last_file = after.substr(last_at, after.find('}', last_at) - last_at);
  EXPECT_NE(last_file.find(first_path), std::string::npos) << after;

  const auto missing = run_quorvale({"/nowhere/Gone.json"}, environment(), "?token=");
  EXPECT_NE(missing.err.find("Could not open /nowhere/Gone.json: "), std::string::npos)
      << missing.err;
  EXPECT_NE(missing.out.find("http://127.0.0.1:"), std::string::npos) << missing.out;
}

}  // namespace
