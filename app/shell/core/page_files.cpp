/*
 * Finds a request path in the embedded table by exact, case-sensitive comparison, inflates the
 * matching entry and pairs the bytes with a MIME type chosen from the path's ending. Nothing is
 * cached, so each request decompresses afresh into a string the caller owns. An unknown path and a
 * damaged entry both come back as error text.
 */
#include "page_files.hpp"

#include <zlib.h>

#include <array>
#include <utility>

namespace quorvale::shell {

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
      {".html", "text/html"},
      {".css", "text/css"},
      {".js", "application/javascript"},
      {".mjs", "application/javascript"},
      {".map", "application/json"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

std::expected<PageFile, std::string> load_page_file(std::span<const EmbeddedFile> files,
                                                    std::string_view request_path) {
  const std::string_view path =
      request_path.empty() || request_path == "/" ? "/index.html" : request_path;
  for (const EmbeddedFile& file : files) {
    if (file.path != path) continue;
    std::string bytes(file.size, '\0');
    // zlib reads `length` as the room in the buffer and overwrites it with the count written. A
    // stream shorter than the recorded size still returns Z_OK, so the length comparison below is
    // what catches it.
    uLongf length = static_cast<uLongf>(bytes.size());
    const int status =
        uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length, file.compressed.data(),
                   static_cast<uLong>(file.compressed.size()));
    if (status != Z_OK || length != bytes.size()) {
      return std::unexpected("The embedded file " + std::string(path) + " is damaged");
    }
    return PageFile{content_type_for(path), std::move(bytes)};
  }
  return std::unexpected("No page file " + std::string(path));
}

}  // namespace quorvale::shell
