// The update check's settings from the build: off, with one console line, when the endpoint
// or the public key was not set, or when either is unusable.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "updater.hpp"

namespace quorvale::shell {

std::optional<UpdaterSettings> updater_settings(std::string_view endpoint,
                                                std::string_view public_key, std::ostream& console);

// From the build's settings, replacing this process's own executable.
std::optional<UpdaterSettings> updater_settings_from_build(std::ostream& console);

}  // namespace quorvale::shell
