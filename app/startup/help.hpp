// What `quorvale --help` and `--version` print, and the short usage a wrong start prints: one
// text for every way the program starts, kept beside the man page's synopsis.
#pragma once

#include <string>

namespace quorvale {

// The synopsis lines, each starting "usage: " or aligned under it.
std::string usage_text();

// The synopsis, then what each form does and where the files live.
std::string help_text();

// "quorvale 0.1.0-alpha"
std::string version_text();

}  // namespace quorvale
