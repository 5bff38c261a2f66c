// A temporary HOME with its own XDG data and configuration folders, so tests never touch the
// real home directory. The variables are restored afterwards. Commands run through `dispatch`
// with their console lines captured in a stream of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dispatch.hpp"
#include "money_repo.hpp"

namespace quorvale::testing {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_text(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The lines of a captured console text.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvVar() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  void set(const std::string& value) const { ::setenv(name_, value.c_str(), 1); }
  void unset() const { ::unsetenv(name_); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvale-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    home_var_.set(home_.string());
    data_home_var_.set((home_ / "data").string());
    config_home_var_.set((home_ / "config").string());
  }
  void TearDown() override {
    state_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  fs::path home() const { return home_; }
  fs::path data_dir() const { return home_ / "data" / "com.quorvale.money"; }
  fs::path config_dir() const { return home_ / "config" / "com.quorvale.money"; }
  fs::path settings_file() const { return config_dir() / "settings.json"; }

  // Start-up as the application does it; console lines land in console(), none on standard
  // output.
  void start() {
    // A new start is a new process: the one before has let go of its books file.
    state_.reset();
    console_stream_.str("");
    ::testing::internal::CaptureStdout();
    auto repo = Repo::load_startup(console_stream_);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    console_ = console_stream_.str();
    ASSERT_TRUE(repo.has_value()) << repo.error().error;
    state_ = std::make_unique<BooksState>();
    state_->repo = std::move(*repo);
  }

  // One command through the dispatcher; its console lines land in console(), none on
  // standard output.
  CommandResult call(std::string_view command, std::string_view args = "{}") {
    console_stream_.str("");
    ::testing::internal::CaptureStdout();
    CommandResult result = dispatch(*state_, command, args);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    console_ = console_stream_.str();
    return result;
  }

  // A call that must succeed; its answer.
  std::string ok(std::string_view command, std::string_view args = "{}") {
    const CommandResult result = call(command, args);
    EXPECT_TRUE(result.has_value()) << command << " " << args << " -> " << result.error();
    return result.value_or("");
  }

  // A call that must fail; its message.
  std::string fails(std::string_view command, std::string_view args = "{}") {
    const CommandResult result = call(command, args);
    EXPECT_FALSE(result.has_value()) << command << " " << args << " answered " << *result;
    return result.has_value() ? "" : result.error();
  }

  // The process ends: its books file is let go.
  void stop() { state_.reset(); }

  const std::string& console() const { return console_; }
  std::vector<std::string> console_lines() const { return lines_of(console_); }
  Repo& repo() { return state_->repo; }
  BooksState& state() { return *state_; }

  // A new books file in the data folder, open and recorded in settings.json.
  void new_books(std::string_view name = "Household") {
    start();
    ok("new_file", R"({"name":")" + std::string(name) + R"("})");
  }

 private:
  fs::path home_;
  EnvVar home_var_{"HOME"};
  EnvVar data_home_var_{"XDG_DATA_HOME"};
  EnvVar config_home_var_{"XDG_CONFIG_HOME"};
  std::unique_ptr<BooksState> state_;
  std::ostringstream console_stream_;  // the console the state was started with
  std::string console_;
};

}  // namespace quorvale::testing
