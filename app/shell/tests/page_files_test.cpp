#include "page_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "test_support/build_paths.hpp"
#include "test_support/files.hpp"

namespace quorvale::shell {

// Generated at build time from tests/page_fixture and from the page the executable embeds.
std::span<const EmbeddedFile> fixture_page_files();

namespace {

// Every file under `root` is embedded under its own path and comes back byte for byte.
void expect_mirrors(std::span<const EmbeddedFile> files, const std::filesystem::path& root) {
  std::set<std::string> on_disk;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = "/" + entry.path().lexically_relative(root).generic_string();
    on_disk.insert(path);
    const auto file = load_page_file(files, path);
    ASSERT_TRUE(file.has_value()) << path << ": " << file.error();
    EXPECT_EQ(file->bytes, test_support::read_file(entry.path())) << path;
  }
  std::set<std::string> embedded;
  for (const EmbeddedFile& file : files) embedded.insert(std::string(file.path));
  EXPECT_EQ(embedded, on_disk);
}

TEST(PageFiles, EmbeddedFilesComeBackByteForByte) {
  expect_mirrors(fixture_page_files(), build_paths::fixture_dir);
}

TEST(PageFiles, TheExecutablesPageIsTheBuiltOneWithItsStartFile) {
  expect_mirrors(page_files(), build_paths::embedded_page_dir);
  const auto index = load_page_file(page_files(), "/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->content_type, "text/html");
  EXPECT_NE(index->bytes.find("<title>Quorvale</title>"), std::string::npos);
}

// The screens after the first are scripts of their own, loaded by name when first shown: a name
// that one script imports and that is not embedded would be a screen that never opens.
TEST(PageFiles, EveryScriptThePageImportsIsEmbedded) {
  const std::regex imported(R"re((?:from\s*|import\s*\(\s*)"\./([A-Za-z0-9_-]+\.js)")re");
  std::size_t imports = 0;
  for (const EmbeddedFile& script : page_files()) {
    const std::string path(script.path);
    if (!path.starts_with("/build/") || !path.ends_with(".js")) continue;
    const auto text = load_page_file(page_files(), path);
    ASSERT_TRUE(text.has_value()) << path;
    for (std::sregex_iterator it(text->bytes.begin(), text->bytes.end(), imported), end; it != end;
         ++it) {
      ++imports;
      const std::string target = "/build/" + (*it)[1].str();
      EXPECT_TRUE(load_page_file(page_files(), target).has_value())
          << path << " imports " << target << ", which is not embedded";
    }
  }
  // The built page's frame loads the later screens by name (the placeholder page, embedded when
  // the page has not been built, has no modules).
  const auto index = load_page_file(page_files(), "/index.html");
  ASSERT_TRUE(index.has_value());
  if (index->bytes.find("type=\"module\"") != std::string::npos) EXPECT_GT(imports, 0u);
}

TEST(PageFiles, RequestsAreAnsweredWithTheFileAndItsContentType) {
  static const struct {
    const char* request;
    const char* content_type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/", "text/html"},
      {"", "text/html"},
      {"/global.css", "text/css"},
      {"/build/bundle.js", "application/javascript"},
      {"/build/bundle.js.map", "application/json"},
      {"/logo.png", "image/png"},
      {"/empty.txt", "text/plain"},
  };
  for (const auto& c : cases) {
    const auto file = load_page_file(fixture_page_files(), c.request);
    ASSERT_TRUE(file.has_value()) << c.request << ": " << file.error();
    EXPECT_EQ(file->content_type, c.content_type) << c.request;
  }
  EXPECT_TRUE(load_page_file(fixture_page_files(), "/empty.txt")->bytes.empty());
}

TEST(PageFiles, UnknownOrDamagedFilesAreErrors) {
  for (const char* request :
       {"/missing.js", "index.html", "/build", "/BUILD/bundle.js", "/../index.html"}) {
    EXPECT_FALSE(load_page_file(fixture_page_files(), request).has_value()) << request;
  }
  static const unsigned char garbage[] = {0x78, 0x9c, 0x01, 0x02, 0x03};
  const EmbeddedFile damaged[] = {{"/index.html", garbage, 40}};
  const auto file = load_page_file(damaged, "/index.html");
  ASSERT_FALSE(file.has_value());
  EXPECT_NE(file.error().find("damaged"), std::string::npos);
}

TEST(PageFiles, ContentTypesFollowTheExtension) {
  static const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/a.html", "text/html"},
      {"/a.css", "text/css"},
      {"/a.js", "application/javascript"},
      {"/a.js.map", "application/json"},
      {"/a.png", "image/png"},
      {"/a.svg", "image/svg+xml"},
      {"/a.woff2", "font/woff2"},
      {"/a.bin", "application/octet-stream"},
      {"/html", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quorvale::shell
