// Semantic versions as the update check compares them: the running "0.1.0-alpha" against the
// version a manifest publishes. Precedence follows semver 2.0.0; build metadata is ignored.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::shell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after '-'; empty for a release

  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }
};

// "1.2.3", "1.2.3-beta.2", "1.2.3+build.5"; one leading "v" is tolerated because release tags
// are often written that way.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

}  // namespace quorvale::shell
