// Environment variables for the tests that read them: one variable changed for a while, and the
// whole environment of a program started on a private home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// One variable, put back as it was (or removed again) when this goes out of scope.
class EnvVar {
 public:
  explicit EnvVar(const char* name);
  // Sets the variable to `value` at once; nullptr removes it.
  EnvVar(const char* name, const char* value);
  ~EnvVar();
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

  void set(const std::string& value) const;
  void unset() const;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The whole environment of a program that must keep to `home`: PATH, HOME and the XDG folders
// under it, no usage event; `extra` ("NAME=value") comes last, so it adds or overrides.
std::vector<std::string> private_home_environment(const std::filesystem::path& home,
                                                  const std::vector<std::string>& extra = {});

}  // namespace test_support
