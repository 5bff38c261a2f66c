// The little HTTP the update check and the usage event need, over libcurl. Only https
// addresses are accepted, and plain http only to this machine's loopback addresses (tests
// run their servers there). Calls block; callers run them on background threads.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quorvale::shell {

// Whether the address may be fetched: "https://host…", or "http://" to 127.0.0.1,
// localhost or [::1]. Addresses carrying user information are refused.
std::expected<void, std::string> check_fetch_url(std::string_view url);

// GET; fails on any status from 400 up, on a refused address, and on a body above `max_bytes`.
std::expected<std::string, std::string> http_get(const std::string& url, std::size_t max_bytes);

// POST of a JSON body; the answer's body is not read.
std::expected<void, std::string> http_post_json(const std::string& url, const std::string& body);

}  // namespace quorvale::shell
