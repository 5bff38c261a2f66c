// Whole files in and out, and folder listings, as tests compare them.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The file's bytes; empty when it cannot be read (a test compares them with what it expects).
std::string read_file(const std::filesystem::path& path);

// Replaces the file's content with `bytes` (a new file gets 0666 less the umask). The error
// names the file and the system's reason.
std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            std::string_view bytes);

// The entries of a folder, sorted: full paths, or only their names.
std::vector<std::filesystem::path> paths_in(const std::filesystem::path& folder);
std::vector<std::string> names_in(const std::filesystem::path& folder);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(std::string_view text);

}  // namespace test_support
