/*
 * Runs the update check end to end against a loopback release server, with minisign signatures and
 * a small file as the installed executable. SetUp serves a signed package and its manifest and
 * fills settings_; a test then changes what is served or configured, scripts the dialog answers
 * and calls run(). Results are read from the outcome, the questions asked, the executable's bytes
 * and restarted_with_. The first question comes before the download and the second after the
 * installation, so the number of questions tells how far a check got. The last test covers how
 * build settings turn the check on or off.
 */
#include "updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <sstream>

#include "loopback_server.hpp"
#include "minisign_test_keys.hpp"
#include "updater_setup.hpp"

namespace quorvale::shell {
namespace {

using test_support::base64_encode;
using testing::LoopbackServer;
using testing::MinisignKeys;
using testing::TempDir;

// publish() serves the manifest here and settings_.endpoint points here, so both must use this
// path.
constexpr std::string_view kManifestPath = "/releases/money/version.json";

struct Question {
  std::string title;
  std::string text;
};

// Gives the prepared answers in order and records each question before looking for its answer.
// Once the list is used up the answer is no, so a question too many is still counted in asked and
// agrees to nothing.
class ScriptedDialogs final : public UpdateDialogs {
 public:
  explicit ScriptedDialogs(std::deque<bool> answers) : answers_(std::move(answers)) {}
  bool ask(const std::string& title, const std::string& text) override {
    asked.push_back({title, text});
    if (answers_.empty()) return false;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::vector<Question> asked;

 private:
  std::deque<bool> answers_;
};

TEST(UpdateDialogTexts, AreTheFixedWording) {
  // The space at the end belongs to the title; the installation test expects it too.
  EXPECT_EQ(update_available_title("Quorvale"), "A new version of Quorvale is available! ");
  EXPECT_EQ(
      update_available_text("Quorvale", "0.2.0", "0.1.0-alpha", "Faster imports.\nNew icons."),
      "Quorvale 0.2.0 is now available -- you have 0.1.0-alpha.\n\nWould you like to install it "
      "now?"
      "\n\nRelease Notes:\nFaster imports.\nNew icons.");
}

// A release server on 127.0.0.1 with a signed package, and an installed executable to replace.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = "#!/bin/sh\necho 0.2.0\n" + std::string(100000, 'p');
    testing::write_file(dir_.path() / "package", package_);
    // The signature is made from the file on disk while the server sends package_, so both must
    // hold the same bytes.
    signature_ = keys_.sign(dir_.path() / "package", false);
    // The executable gets a folder of its own, so that a test can count what an installation
    // leaves beside it.
    std::filesystem::create_directory(dir_.path() / "bin");
    testing::write_file(executable(), "old executable");
    ::chmod(executable().c_str(), 0755);
    server_.serve("/package", package_);
    publish("0.2.0", base64_encode(signature_));

    auto key = parse_minisign_public_key(keys_.public_key_setting());
    // A fatal failure here makes gtest skip the test body, so no test runs with half-filled
    // settings.
    ASSERT_TRUE(key) << key.error();
    settings_.endpoint = server_.url(std::string(kManifestPath));
    settings_.public_key = *key;
    settings_.executable = executable();
  }

  std::filesystem::path executable() const { return dir_.path() / "bin" / "quorvale"; }

  // Serves a manifest in the per-platform shape; calling it again replaces the one from SetUp. The
  // values are pasted into the JSON unescaped, so they must hold no quotes or backslashes, which
  // base64 text does not.
  void publish(const std::string& version, const std::string& signature,
               const std::string& url_path = "/package") {
    server_.serve(std::string(kManifestPath),
                  R"({"version":")" + version +
                      R"(","notes":"Faster imports.","pub_date":"2024-05-01T00:00:00Z",)"
                      R"("platforms":{"linux-x86_64":{"url":")" +
                      server_.url(url_path) + R"(","signature":")" + signature + R"("}}})");
  }

  // The restart is a callback that notes the path and reports success, so the test process runs on
  // and can check what would have been started.
  std::expected<UpdateOutcome, std::string> run(ScriptedDialogs& dialogs) {
    return check_for_update(settings_, dialogs, [this](const std::filesystem::path& exe) {
      restarted_with_.push_back(exe);
      return std::expected<void, std::string>{};
    });
  }

  bool package_requested() const {
    for (const auto& request : server_.received())
      if (request.path == "/package") return true;
    return false;
  }

  // Must be declared before keys_, which is built from its path; destruction runs in reverse, so
  // the folder also outlives the keys.
  TempDir dir_;
  MinisignKeys keys_{dir_.path(), "release"};
  LoopbackServer server_;
  std::string package_;
  std::string signature_;
  UpdaterSettings settings_;
  std::vector<std::filesystem::path> restarted_with_;
};

TEST_F(Updater, InstallsANewerSignedPackageAndRestartsOnYes) {
  ScriptedDialogs dialogs({true, true});
  auto outcome = run(dialogs);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*outcome, UpdateOutcome::Restarted);

  ASSERT_EQ(dialogs.asked.size(), 2u);
  EXPECT_EQ(dialogs.asked[0].title, "A new version of Quorvale is available! ");
  EXPECT_EQ(dialogs.asked[0].text,
            update_available_text("Quorvale", "0.2.0", "0.1.0-alpha", "Faster imports."));
  EXPECT_EQ(dialogs.asked[1].title, "Ready to Restart");
  EXPECT_EQ(dialogs.asked[1].text,
            "The installation was successful, do you want to restart the application now?");

  EXPECT_EQ(testing::read_file(executable()), package_);
  struct stat info {};
  ASSERT_EQ(::stat(executable().c_str(), &info), 0);
  // The new file must be as runnable as the one it replaces, which SetUp gave mode 0755. The mask
  // drops the file-type bits.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(restarted_with_, std::vector<std::filesystem::path>{executable()});
  // Nothing is left beside the executable.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "bin"), {}), 1);
}

TEST_F(Updater, InstalledButNotRestartedWhenTheUserWaits) {
  // Here url and signature sit at the top level, and the notes and the date are left out; the
  // check accepts this as well.
  server_.serve(std::string(kManifestPath),
                R"({"version":"0.2.0","url":")" + server_.url("/package") + R"(","signature":")" +
                    base64_encode(signature_) + R"("})");  // the direct shape
  ScriptedDialogs dialogs({true, false});
  auto outcome = run(dialogs);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*outcome, UpdateOutcome::Installed);
  EXPECT_EQ(testing::read_file(executable()), package_);
  EXPECT_TRUE(restarted_with_.empty());
}

TEST_F(Updater, AsksOnlyWhenThePublishedVersionIsNewer) {
  // Compared with the installed 0.1.0-alpha by semantic versioning. Build metadata does not count,
  // so +rebuild is equal; a numeric identifier ranks below a word, so 0.1.0-1 is older; a further
  // identifier ranks higher, so alpha.1 is newer; and a release ranks above its own pre-releases.
  // A leading v is accepted.
  static const struct {
    const char* published;
    bool newer;
  } cases[] = {
      {"0.1.0-alpha", false}, {"0.0.9", false},        {"0.1.0-alpha+rebuild", false},
      {"0.1.0-1", false},     {"0.1.0-alpha.1", true}, {"0.1.0-beta", true},
      {"0.1.0", true},        {"v1.0.0", true},
  };
  for (const auto& c : cases) {
    publish(c.published, base64_encode(signature_));
    // The no makes a newer version end as Declined and leaves the executable as it was for the
    // next round.
    ScriptedDialogs dialogs({false});
    auto outcome = run(dialogs);
    ASSERT_TRUE(outcome) << c.published << ": " << outcome.error();
    EXPECT_EQ(*outcome, c.newer ? UpdateOutcome::Declined : UpdateOutcome::UpToDate) << c.published;
    EXPECT_EQ(dialogs.asked.size(), c.newer ? 1u : 0u) << c.published;
  }
  // Holds over all the rounds: the package is not fetched until the user agrees.
  EXPECT_FALSE(package_requested());
  EXPECT_EQ(testing::read_file(executable()), "old executable");
}

TEST_F(Updater, RefusesPackagesThatDoNotVerify) {
  MinisignKeys other(dir_.path(), "other");
  std::string tampered = package_;
  // The script takes the first 21 bytes, so index 30 falls among the p's: one byte changes and the
  // length stays the same.
  tampered[30] = 'X';
  server_.serve("/tampered", tampered);
  testing::write_file(dir_.path() / "evil", "#!/bin/sh\necho evil\n");
  server_.serve("/evil", "#!/bin/sh\necho evil\n");

  // Each row offers a newer version and gets a yes, so verification is what has to stop it. In the
  // second row the signature fits the served bytes but comes from the other key; in the third the
  // key is right but the signature covers a different file.
  const struct {
    const char* what;
    std::string signature;
    const char* url_path;
  } cases[] = {
      {"tampered package", base64_encode(signature_), "/tampered"},
      {"signed by another key", base64_encode(other.sign(dir_.path() / "evil", false)), "/evil"},
      {"signature of another file", base64_encode(keys_.sign(dir_.path() / "evil", true)),
       "/package"},
      {"no signature at all", "bm90aGluZw==", "/package"},
  };
  for (const auto& c : cases) {
    publish("0.2.0", c.signature, c.url_path);
    ScriptedDialogs dialogs({true, true});
    auto outcome = run(dialogs);
    EXPECT_FALSE(outcome) << c.what;
    EXPECT_EQ(dialogs.asked.size(), 1u) << c.what;  // never "Ready to Restart"
    EXPECT_EQ(testing::read_file(executable()), "old executable") << c.what;
  }
  EXPECT_TRUE(restarted_with_.empty());
}

TEST_F(Updater, FetchesOnlyOverHttpsOrFromThisMachine) {
  // A package address in the manifest that is plain http elsewhere is refused before download.
  server_.serve(std::string(kManifestPath),
                R"({"version":"0.2.0","url":"http://example.com/quorvale","signature":")" +
                    base64_encode(signature_) + R"("})");
  ScriptedDialogs dialogs({true, true});
  auto outcome = run(dialogs);
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().find("only https"), std::string::npos) << outcome.error();
  EXPECT_EQ(testing::read_file(executable()), "old executable");

  // The manifest address is held to the same rule, and the check fails before any question. These
  // settings do not pass through updater_settings(), so check_for_update() has to refuse the
  // address itself.
  settings_.endpoint = "http://example.com/releases/money/version.json";
  ScriptedDialogs none({});
  EXPECT_FALSE(run(none));
  EXPECT_TRUE(none.asked.empty());
}

TEST_F(Updater, MissingManifestIsAFailureNotAnUpdate) {
  settings_.endpoint = server_.url("/nothing-here.json");
  ScriptedDialogs dialogs({true, true});
  auto outcome = run(dialogs);
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST(UpdaterSettingsFromBuild, EmptyOrUnusableSettingsTurnTheCheckOffWithOneLine) {
  TempDir dir;
  MinisignKeys keys(dir.path(), "release");
  const std::string key = keys.public_key_setting();
  // Both values are needed, so either one empty turns the check off. The plain http row has a good
  // key and the unusable key has a good address, so each fails for one reason alone.
  const struct {
    std::string endpoint;
    std::string key;
    bool on;
  } cases[] = {
      {"", "", false},
      {"https://updates.example/releases/money/version.json", "", false},
      {"", key, false},
      {"http://updates.example/releases/money/version.json", key, false},
      {"https://updates.example/releases/money/version.json", "bm90IGEga2V5", false},
      {"https://updates.example/releases/money/version.json", key, true},
  };
  for (const auto& c : cases) {
    std::ostringstream console;
    auto settings = updater_settings(c.endpoint, c.key, console);
    EXPECT_EQ(settings.has_value(), c.on) << c.endpoint << " " << c.key;
    const std::string lines = console.str();
    if (c.on) {
      EXPECT_EQ(lines, "");
    } else {
      EXPECT_TRUE(lines.starts_with("Update check off: ")) << lines;
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    }
  }
}

}  // namespace
}  // namespace quorvale::shell
