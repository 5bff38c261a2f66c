#include "https_client.hpp"

#include <gtest/gtest.h>

#include "loopback_server.hpp"

namespace quorvale::shell {
namespace {

TEST(FetchAddresses, HttpsAnywherePlainHttpOnlyToLoopback) {
  static const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://updates.example/releases/money/version.json", true},
      {"HTTPS://updates.example/x", true},
      {"http://127.0.0.1:8080/version.json", true},
      {"http://localhost/version.json", true},
      {"http://[::1]:9000/version.json", true},
      {"http://updates.example/version.json", false},
      {"http://127.0.0.2/version.json", false},
      {"http://localhost.example/version.json", false},
      {"http://127.0.0.1@evil.example/version.json", false},
      {"https://user:pass@updates.example/x", false},
      {"ftp://updates.example/x", false},
      {"file:///etc/passwd", false},
      {"updates.example/x", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_fetch_url(c.url).has_value(), c.allowed) << c.url;
}

TEST(HttpGet, FetchesTheBodyAndRefusesTooLargeOrMissingAnswers) {
  testing::LoopbackServer server;
  server.serve("/manifest", std::string(1000, 'm'));
  EXPECT_EQ(http_get(server.url("/manifest"), 1000).value_or(""), std::string(1000, 'm'));
  EXPECT_FALSE(http_get(server.url("/manifest"), 999));
  EXPECT_FALSE(http_get(server.url("/missing"), 1000));
}

}  // namespace
}  // namespace quorvale::shell
