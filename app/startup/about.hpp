// The About record the `about` command answers and the About view shows.
#pragma once

#include <string>

namespace quorvale {

inline constexpr const char* kAppName = "Quorvale";
inline constexpr const char* kAppVersion = "0.1.0-alpha";
inline constexpr const char* kBundleId = "com.quorvale.money";
inline constexpr const char* kAppDescription = "Cashflow Manager";

struct About {
  std::string version;
  std::string contact;

  static About make();
};

std::string to_json(const About& about);  // {"version":…,"contact":…}

}  // namespace quorvale
