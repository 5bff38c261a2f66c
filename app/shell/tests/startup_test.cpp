// The executable's start-up, run as a process on a temporary HOME: what happens before any
// window, and what happens when there is no display to open one on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
                      const std::string& stop_at = {}) {
  std::vector<std::string> argv{QUORVALE_EXE};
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

  test_support::TempDir folder_{"quorvale-startup"};
  const fs::path home_ = folder_.path();
};

TEST_F(Startup, AStateThatCannotLoadStopsBeforeAnythingElseWithTheReason) {
  // Every folder the state could live in sits under a plain file, so settings.json cannot be written.
  const fs::path blocker = home_ / "blocker";
  test_support::write_file(blocker, "not a folder");
  const auto run = run_quorvale({}, {"PATH=/usr/bin:/bin", "HOME=" + blocker.string(),
                                     "XDG_CONFIG_HOME=" + blocker.string(), "XDG_DATA_HOME=" + blocker.string(),
                                     "DISPLAY=:9999", "DO_NOT_TRACK=1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("Unable to initialise app: ")) << run.err;
  EXPECT_NE(run.err.find("settings.json"), std::string::npos) << "the reason is missing: " << run.err;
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
  EXPECT_NE(run.err.find("Running the application failed: cannot open the display :9999"), std::string::npos)
      << run.err;
}

TEST_F(Startup, UnknownWordsAreRefusedBeforeTheStateIsTouched) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               std::vector<std::string>{"--automation", "extra"},
                                               std::vector<std::string>{"window"}}) {
    const auto run = run_quorvale(args, environment());
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_NE(run.err.find("usage: quorvale"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(settings_file()));
}

}  // namespace
