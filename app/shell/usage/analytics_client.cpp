/*
 * Makes a usage client from a Base64 key and an endpoint, and posts single events with it as JSON.
 * The settings are checked once, when the client is made, while the opt-out variable is read again
 * at each delivery. The background sender runs the blocking one on a detached thread and drops its
 * result.
 */
#include "analytics_client.hpp"

#include <cstdlib>
#include <thread>

#include "base64.hpp"
#include "https_client.hpp"
#include "ledger/json.hpp"

namespace quorvale::shell {

std::expected<std::string, std::string> decode_app_key(std::string_view base64_key) {
  auto bytes = base64_decode(base64_key);
  if (!bytes) return std::unexpected("the analytics key is not Base64: " + bytes.error());
  // Only bad Base64 is an error. Bytes that are not UTF-8 are replaced, since the key is later
  // written as a JSON string.
  return utf8_lossy(*bytes);
}

std::string usage_event_body(const UsageClient& client, std::string_view event,
                             std::string_view properties_json) {
  std::string out;
  ledger::JsonWriter w(out);
  w.begin_object();
  w.key("app_key");
  w.string(client.app_key);
  w.key("event");
  w.string(event);
  w.key("properties");
  // Inserted as it stands, without quoting or checking: anything but one complete JSON value would
  // spoil the whole body.
  w.raw(properties_json);
  w.end_object();
  return out;
}

bool do_not_track(const char* value) {
  if (value == nullptr) return false;
  const std::string_view v(value);
  // Exact matches only: "0", "yes" or an empty value does not opt out.
  return v == "1" || v == "true" || v == "TRUE" || v == "True";
}

std::expected<UsageDelivery, std::string> deliver_usage_event(const UsageClient& client,
                                                              std::string_view event,
                                                              std::string_view properties_json) {
  // Tested before the body is built, so an opted-out run makes no request.
  if (do_not_track(std::getenv("DO_NOT_TRACK"))) return UsageDelivery::OptedOut;
  auto posted = http_post_json(client.endpoint, usage_event_body(client, event, properties_json));
  if (!posted) return std::unexpected(posted.error());
  return UsageDelivery::Sent;
}

void send_usage_event_in_background(const UsageClient& client, std::string event,
                                    std::string properties_json) {
  // The thread may outlive the caller, so it holds its own copy of the client and takes over both
  // strings.
  std::thread([client, event = std::move(event), properties = std::move(properties_json)] {
    (void)deliver_usage_event(client, event, properties);  // usage events are best effort
  }).detach();
}

std::optional<UsageClient> usage_client(std::string_view base64_key, std::string_view endpoint,
                                        std::ostream& console) {
  if (base64_key.empty() || endpoint.empty()) {
    console << "Usage event off: no analytics key and endpoint were set at build time" << std::endl;
    return std::nullopt;
  }
  auto key = decode_app_key(base64_key);
  if (!key) {
    console << "Usage event off: " << key.error() << std::endl;
    return std::nullopt;
  }
  if (auto allowed = check_fetch_url(endpoint); !allowed) {
    console << "Usage event off: " << allowed.error() << std::endl;
    return std::nullopt;
  }
  return UsageClient{.endpoint = std::string(endpoint), .app_key = std::move(*key)};
}

}  // namespace quorvale::shell
