// The usage-analytics client: one named event with a JSON object of properties, posted in the
// background to the analytics endpoint together with the application key. Failures are
// ignored; DO_NOT_TRACK=1 (or "true") in the environment sends nothing.
#pragma once

#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvale::shell {

struct UsageClient {
  std::string endpoint;
  std::string app_key;  // the decoded key, as UTF-8
};

// The build carries the key as Base64; bytes that are not valid UTF-8 become U+FFFD.
std::expected<std::string, std::string> decode_app_key(std::string_view base64_key);

// {"app_key":…,"event":…,"properties":…}; `properties_json` is an encoded JSON object.
std::string usage_event_body(const UsageClient& client, std::string_view event,
                             std::string_view properties_json);

// Whether the DO_NOT_TRACK variable's value asks for no tracking.
bool do_not_track(const char* value);

enum class UsageDelivery { Sent, OptedOut };

// Blocking: honours DO_NOT_TRACK from the environment, then posts the event.
std::expected<UsageDelivery, std::string> deliver_usage_event(const UsageClient& client,
                                                              std::string_view event,
                                                              std::string_view properties_json);

// Runs `deliver_usage_event` on a detached thread; its result is neither awaited nor reported.
void send_usage_event_in_background(const UsageClient& client, std::string event,
                                    std::string properties_json);

// The client from the given settings: off, with one console line, when the key or the
// endpoint is empty or unusable.
std::optional<UsageClient> usage_client(std::string_view base64_key, std::string_view endpoint,
                                        std::ostream& console);
std::optional<UsageClient> usage_client_from_build(std::ostream& console);

}  // namespace quorvale::shell
