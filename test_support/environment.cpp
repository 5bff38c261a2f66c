/*
 * Changes one environment variable for the length of a scope, and builds the environment list for
 * a program started on a private home. Both constructors save the old value before any change, and
 * the destructor restores it. The variables belong to the whole process, so objects for the same
 * name must end in reverse order.
 */
#include "test_support/environment.hpp"

#include <stdlib.h>

namespace test_support {

// Only the pointer is kept, so `name` must outlive this object. A variable set to empty text is
// saved too, and comes back empty rather than removed.
EnvVar::EnvVar(const char* name) : name_(name) {
  if (const char* value = ::getenv(name)) saved_ = value;
}

EnvVar::EnvVar(const char* name, const char* value) : EnvVar(name) {
  if (value != nullptr) {
    set(value);
  } else {
    unset();
  }
}

EnvVar::~EnvVar() {
  if (saved_) {
    ::setenv(name_, saved_->c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
}

void EnvVar::set(const std::string& value) const { ::setenv(name_, value.c_str(), 1); }

void EnvVar::unset() const { ::unsetenv(name_); }

std::vector<std::string> private_home_environment(const std::filesystem::path& home,
                                                  const std::vector<std::string>& extra) {
  std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                       "HOME=" + home.string(),
                                       "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                       "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                       "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                       "DO_NOT_TRACK=1"};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

}  // namespace test_support
