/*
 * Moves whole files between disk and memory, lists folders in sorted order and splits text into
 * lines; writing reports its failures, while reading just returns the bytes it got.
 */
#include "test_support/files.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "files/file_io.hpp"

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  // Straight into the string at its measured size (the benchmarks' floors read this way), then
  // whatever a file without a size (/proc) or one that grew meanwhile still holds.
  std::error_code no_size;
  const auto size = std::filesystem::file_size(path, no_size);
  if (in && !no_size) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cuts off the zero bytes resize added if the file shrank and fewer were read.
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  char chunk[1 << 16];
  // A short last chunk makes read fail, so gcount is what keeps its bytes; the next pass gets 0
  // and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            std::string_view bytes) {
  files::Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) {
    return std::unexpected(path.string() + ": " + files::system_error_text(errno));
  }
  auto written = files::write_all(file.get(), bytes);
  if (written) written = file.close();
  if (!written) return std::unexpected(path.string() + ": " + written.error());
  return {};
}

// A folder that cannot be opened makes directory_iterator throw; the sort is needed as its order
// is unspecified.
std::vector<std::filesystem::path> paths_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& item : std::filesystem::directory_iterator(folder)) paths.push_back(item.path());
  std::ranges::sort(paths);
  return paths;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& path : paths_in(folder)) names.push_back(path.filename().string());
  return names;
}

// A final line end adds no empty line: "a\nb\n" and "a\nb" both give a and b, while "a\n\nb" gives
// three lines.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace test_support
