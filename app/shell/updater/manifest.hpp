// The update manifest published at the update endpoint: the published version, its notes and
// date, and the package to install with its signature, given either directly or per platform.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quorvale::shell {

// The platform key this build looks for under `platforms`.
inline constexpr std::string_view kUpdateTarget = "linux-x86_64";

struct UpdateManifest {
  std::string version;
  std::string notes;      // may be empty
  std::string pub_date;   // may be empty; shown nowhere, kept for the record
  std::string url;        // the package
  std::string signature;  // Base64 of the package's .minisig file (or that file's text)
};

// `version` is required; `url` and `signature` come from the top level when both are there,
// otherwise from `platforms[target]`. Unknown keys are ignored.
std::expected<UpdateManifest, std::string> parse_manifest(std::string_view json,
                                                          std::string_view target = kUpdateTarget);

}  // namespace quorvale::shell
