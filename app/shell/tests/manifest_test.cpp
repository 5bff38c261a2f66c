#include "manifest.hpp"

#include <gtest/gtest.h>

namespace quorvale::shell {
namespace {

TEST(UpdateManifest, ReadsThePackageGivenDirectly) {
  auto manifest =
      parse_manifest(R"({"version":"0.2.0","notes":"Faster","pub_date":"2024-03-01T10:00:00Z",
                                     "url":"https://host/q","signature":"c2ln","extra":1})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "0.2.0");
  EXPECT_EQ(manifest->notes, "Faster");
  EXPECT_EQ(manifest->pub_date, "2024-03-01T10:00:00Z");
  EXPECT_EQ(manifest->url, "https://host/q");
  EXPECT_EQ(manifest->signature, "c2ln");
}

TEST(UpdateManifest, ReadsThePackageOfThisPlatform) {
  auto manifest = parse_manifest(R"({"version":"0.2.0","platforms":{
      "darwin-x86_64":{"url":"https://host/mac","signature":"bWFj"},
      "linux-x86_64":{"url":"https://host/linux","signature":"bGludXg="}}})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->url, "https://host/linux");
  EXPECT_EQ(manifest->signature, "bGludXg=");
  EXPECT_EQ(manifest->notes, "");  // notes and date are optional
}

TEST(UpdateManifest, PrefersTheDirectPackageWhenBothShapesAreThere) {
  auto manifest =
      parse_manifest(R"({"version":"1.0.0","url":"https://host/direct","signature":"ZA==",
      "platforms":{"linux-x86_64":{"url":"https://host/platform","signature":"cA=="}}})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->url, "https://host/direct");
}

TEST(UpdateManifest, RefusesManifestsWithoutWhatTheUpdateNeeds) {
  static const struct {
    std::string_view json;
    std::string_view error_mentions;
  } cases[] = {
      {R"({"url":"https://h/p","signature":"cw=="})", "`version`"},
      {R"({"version":2,"url":"https://h/p","signature":"cw=="})", "`version`"},
      {R"({"version":"1.0.0","url":"https://h/p"})", "neither"},
      {R"({"version":"1.0.0","signature":"cw=="})", "neither"},
      {R"({"version":"1.0.0","url":7,"signature":"cw=="})", "`url`"},
      {R"({"version":"1.0.0","platforms":{"darwin-x86_64":{"url":"https://h/p","signature":"cw=="}}})",
       "linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/p"}}})", "`signature`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"cw=="}}})", "`url`"},
      {R"({"version":"1.0.0","notes":["x"],"url":"https://h/p","signature":"cw=="})", "`notes`"},
      {R"(["version"])", "not a JSON object"},
      {R"({"version":"1.0.0",)", "not JSON"},
  };
  for (const auto& c : cases) {
    auto manifest = parse_manifest(c.json);
    ASSERT_FALSE(manifest) << c.json;
    EXPECT_NE(manifest.error().find(c.error_mentions), std::string::npos)
        << c.json << " -> " << manifest.error();
  }
}

}  // namespace
}  // namespace quorvale::shell
