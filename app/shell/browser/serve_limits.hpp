// How much browser mode lets one connection take: the sizes of a request, how long a
// connection may wait or dawdle, and how many connections it serves at once. Anyone on this
// machine can connect without the token, so none of these may depend on having it.
#pragma once

#include <chrono>
#include <cstddef>

namespace quorvale::shell {

struct ServeLimits {
  // Request line and header fields together; browsers send a few kilobytes.
  std::size_t max_head_bytes = std::size_t{64} << 10;
  // A command's JSON arguments; statements are imported by path, never sent as a body.
  std::size_t max_body_bytes = std::size_t{8} << 20;
  // A kept-alive connection waiting for its next request.
  std::chrono::milliseconds idle_timeout{5000};
  // From a request's first byte to its last: a slow sender cannot hold a connection longer.
  std::chrono::milliseconds receive_timeout{15000};
  // The longest a reply waits for the client to take more of it.
  std::chrono::milliseconds send_stall_timeout{15000};
  // Connections served at once; a newcomer past this cuts the one that gives way most easily.
  std::size_t max_connections = 64;
};

}  // namespace quorvale::shell
