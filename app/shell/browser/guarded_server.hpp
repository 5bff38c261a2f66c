// httplib's server with its connections taken in hand: each connection gets a thread of its
// own while there is a place for it (see ConnectionTable), is read through a LimitedStream,
// and each request is screened on its head alone, so a refused request's body is never read.
// httplib's own pool of a few threads, each held by one connection for as long as that
// connection likes, let a handful of idle or slow clients lock the page out.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include "connection_table.hpp"
#include "serve_limits.hpp"

namespace quorvale::shell {

// What a request's head says about it, decided before any of its body is read.
enum class Admission {
  Refused,   // answered by the pre-routing handler; its body is never read, the connection closes
  PageFile,  // a page file, which anyone on this machine may fetch
  Command,   // a command with the token
};

class GuardedServer final : public httplib::Server {
 public:
  using Screen = std::function<Admission(const httplib::Request&)>;

  // `screen` must agree with the pre-routing handler: what it calls Refused, that handler answers.
  GuardedServer(ServeLimits limits, Screen screen);

  // Binds 127.0.0.1 (port 0 picks a free one); the port bound, or -1.
  int bind_loopback(int port);

 private:
  // Serves one accepted connection to its end (httplib calls this for every accepted socket).
  bool process_and_close_socket(socket_t sock) override;

  ServeLimits limits_;
  Screen screen_;
  ConnectionTable table_;
};

}  // namespace quorvale::shell
