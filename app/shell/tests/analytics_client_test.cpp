/*
 * Checks the usage event from build settings to delivery: decoding the key, building the JSON
 * body, posting it, and the cases where nothing may be sent. Delivery runs against a loopback
 * server that records its requests, so the tests compare what arrived as well as what the client
 * reports. DO_NOT_TRACK is process-wide state that delivery consults, so tests that deliver set it
 * first.
 */
#include "analytics_client.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "loopback_server.hpp"
#include "test_support/base64.hpp"
#include "test_support/environment.hpp"

namespace quorvale::shell {
namespace {

using test_support::base64_encode;
using test_support::EnvVar;
using testing::LoopbackServer;

constexpr std::string_view kProperties =
    R"({"id":"5f0c7a8e-2a4b-4c1d-9e3f-0a1b2c3d4e5f","num_books":1,"num_accounts":4,"num_schedules":0,"num_transactions":12})";

TEST(AnalyticsKey, DecodesTwentyBase64CharactersIntoTheFifteenCharacterKey) {
  // Fifteen bytes are five groups of three, each encoded as four characters: 20 in all, with no
  // padding.
  ASSERT_EQ(base64_encode("qv-key-01234567").size(), 20u);
  EXPECT_EQ(decode_app_key(base64_encode("qv-key-01234567")).value_or(""), "qv-key-01234567");
  // Bytes that are not UTF-8 become U+FFFD rather than failing.
  EXPECT_EQ(decode_app_key(base64_encode("key\xff\xfe-0123456789")).value_or(""),
            "key\xef\xbf\xbd\xef\xbf\xbd-0123456789");
  EXPECT_FALSE(decode_app_key("not base64!"));
}

TEST(UsageEvent, PostsTheEventWithKeyAndPropertiesAsJson) {
  // A DO_NOT_TRACK value inherited from the shell running the tests would turn the expected Sent
  // into OptedOut.
  EnvVar tracking("DO_NOT_TRACK", nullptr);
  LoopbackServer server;
  server.serve("/events", "");
  const UsageClient client{.endpoint = server.url("/events"), .app_key = "qv-key-01234567"};
  auto delivered = deliver_usage_event(client, "app_started", kProperties);
  ASSERT_TRUE(delivered) << delivered.error();
  EXPECT_EQ(*delivered, UsageDelivery::Sent);

  const auto received = server.received();
  // Stops the test here if nothing arrived, since the lines below index the first request.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].path, "/events");
  EXPECT_EQ(received[0].content_type, "application/json");
  // The comparison is byte for byte, so it also fixes the member order and shows the properties
  // embedded as an object, not as a quoted string.
  EXPECT_EQ(received[0].body,
            R"({"app_key":"qv-key-01234567","event":"app_started","properties":)" +
                std::string(kProperties) + "}");
}

TEST(UsageEvent, KeyIsEscapedIntoTheJsonBody) {
  const UsageClient client{.endpoint = "https://example.invalid/", .app_key = "a\"b\\c"};
  // The quote and the backslash in the key each gain a backslash, while the properties argument is
  // already JSON and goes in unchanged.
  EXPECT_EQ(usage_event_body(client, "app_started", "{}"),
            R"({"app_key":"a\"b\\c","event":"app_started","properties":{}})");
}

TEST(UsageEvent, DoNotTrackSendsNothing) {
  LoopbackServer server;
  const UsageClient client{.endpoint = server.url("/events"), .app_key = "qv-key-01234567"};
  for (const char* value : {"1", "true"}) {
    EnvVar tracking("DO_NOT_TRACK", value);
    // The fallback is Sent so that a delivery error also fails the comparison; just a genuine
    // OptedOut passes.
    EXPECT_EQ(deliver_usage_event(client, "app_started", kProperties).value_or(UsageDelivery::Sent),
              UsageDelivery::OptedOut);
  }
  // Read after both values were tried: one request from either of them would show up here.
  EXPECT_TRUE(server.received().empty());
  EXPECT_FALSE(do_not_track(nullptr));
  EXPECT_FALSE(do_not_track("0"));
  EXPECT_FALSE(do_not_track(""));
}

TEST(UsageEvent, FailuresAreReportedNotThrown) {
  EnvVar tracking("DO_NOT_TRACK", nullptr);
  LoopbackServer server;  // answers 404 to every path it was not told about
  const UsageClient missing{.endpoint = server.url("/no-such-endpoint"), .app_key = "k"};
  EXPECT_FALSE(deliver_usage_event(missing, "app_started", "{}"));
  // A plain http address on a public host has to give an error too. The settings test below
  // expects that scheme to be turned down before a client even exists.
  const UsageClient plain{.endpoint = "http://example.com/events", .app_key = "k"};
  EXPECT_FALSE(deliver_usage_event(plain, "app_started", "{}"));
}

TEST(UsageEvent, BackgroundSendArrivesOnce) {
  EnvVar tracking("DO_NOT_TRACK", nullptr);
  LoopbackServer server;
  server.serve("/events", "");
  send_usage_event_in_background({.endpoint = server.url("/events"), .app_key = "qv-key-01234567"},
                                 "app_started", std::string(kProperties));
  // Delivery may still be under way when the call above returns, so the test waits for the request
  // instead of reading the record at once.
  const auto received = server.wait_for(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].body.find(R"("event":"app_started")"), std::string::npos);
}

TEST(UsageClientFromBuild, EmptyOrUnusableSettingsTurnTheEventOffWithOneLine) {
  const std::string key = base64_encode("qv-key-01234567");
  // Each row breaks one thing at a time after the first: no endpoint, no key, a key that is not
  // base64, an http endpoint. The last row differs from the one before it by the scheme alone, and
  // is the one that yields a client.
  const struct {
    std::string key;
    std::string endpoint;
    bool on;
  } cases[] = {
      {"", "", false},
      {key, "", false},
      {"", "https://usage.example/events", false},
      {"%%%%", "https://usage.example/events", false},
      {key, "http://usage.example/events", false},
      {key, "https://usage.example/events", true},
  };
  for (const auto& c : cases) {
    std::ostringstream console;
    auto client = usage_client(c.key, c.endpoint, console);
    EXPECT_EQ(client.has_value(), c.on) << c.key << " " << c.endpoint;
    if (client) {
      // The client holds the decoded key, not the base64 text from the build setting.
      EXPECT_EQ(client->app_key, "qv-key-01234567");
    }
    const std::string lines = console.str();
    // `on` also says whether the console stays silent: usable settings print nothing, and unusable
    // ones must explain themselves.
    EXPECT_EQ(lines.empty(), c.on) << lines;
    if (!c.on) {
      EXPECT_TRUE(lines.starts_with("Usage event off: ")) << lines;
      // Exactly one newline means the reason may not spill over several lines, whichever setting
      // was at fault.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    }
  }
}

}  // namespace
}  // namespace quorvale::shell
