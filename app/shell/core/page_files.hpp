// The page's files, compressed into the executable at build time and served from memory: the
// window never reads the page from disk.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::shell {

// One file as the build embedded it (zlib stream of the original bytes).
struct EmbeddedFile {
  std::string_view path;  // from the page's root, with a leading slash: "/build/bundle.js"
  std::span<const unsigned char> compressed;
  std::size_t size;  // length of the original bytes
};

// The page the build embedded (generated from the page directory at build time).
std::span<const EmbeddedFile> page_files();

struct PageFile {
  std::string_view content_type;
  std::string bytes;
};

// The MIME type the webview is told for a file, by the file's extension.
std::string_view content_type_for(std::string_view path);

// The file a request for `request_path` is answered with ("/" and "" mean "/index.html"),
// decompressed.
std::expected<PageFile, std::string> load_page_file(std::span<const EmbeddedFile> files,
                                                    std::string_view request_path);

}  // namespace quorvale::shell
