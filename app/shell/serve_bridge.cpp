// The HTTP side of browser mode: host and token checks before anything else, then commands
// through the command handler and page files from the lookup.
#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "ledger/json.hpp"
#include "serve.hpp"

namespace quorvale::shell {
namespace {

constexpr std::string_view kTokenHeader = "X-Quorvale-Token";

std::string json_string(std::string_view text) {
  std::string out;
  ledger::JsonWriter w(out);
  w.string(text);
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A Host naming anything but this machine's loopback with our port is how a foreign page
// reaches us through DNS rebinding; such requests never get further.
bool host_allowed(const std::string& host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || lower(host) == "localhost" + suffix;
}

bool token_matches(const std::string& given, const std::string& token) {
  return !token.empty() && given.size() == token.size() && sodium_memcmp(given.data(), token.data(), token.size()) == 0;
}

void refuse(httplib::Response& res) {
  res.status = 403;
  res.set_content("Forbidden", "text/plain");
}

}  // namespace

struct BrowserBridge::Impl {
  CommandHandler handler;
  FileLookup files;
  std::string token;
  std::string documents_dir;
  httplib::Server server;
  int port = 0;

  void install_routes();
  bool authorised(const httplib::Request& req) const {
    return token_matches(req.get_header_value(std::string(kTokenHeader)), token);
  }
};

// httplib compresses application/json and application/javascript bodies with brotli at its
// slowest setting whenever the browser accepts it; over loopback that only costs time (a
// 20,000-transaction register answer took most of a minute). The charset parameter is
// correct for these UTF-8 texts and keeps them out of httplib's compression list.
namespace {

std::string uncompressed_type(std::string_view content_type) {
  if (content_type == "application/json" || content_type == "application/javascript") {
    return std::string(content_type) + "; charset=utf-8";
  }
  return std::string(content_type);
}

constexpr const char* kJson = "application/json; charset=utf-8";

}  // namespace

void BrowserBridge::Impl::install_routes() {
  // Answers with the token in the address must not leak it to other sites through Referer,
  // and nothing here should be cached or framed.
  server.set_default_headers({{"Cache-Control", "no-store"},
                              {"Referrer-Policy", "no-referrer"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"}});
  server.set_payload_max_length(std::size_t{64} << 20);

  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (host_allowed(req.get_header_value("Host"), port)) return httplib::Server::HandlerResponse::Unhandled;
    refuse(res);
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post(R"(/invoke/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    const std::string_view args = req.body.empty() ? std::string_view("{}") : std::string_view(req.body);
    auto answer = handler(req.matches[1].str(), args);
    if (answer) {
      res.status = 200;
      res.set_content(*answer, kJson);
    } else {
      res.status = 422;
      res.set_content(json_string(answer.error()), kJson);
    }
  });

  server.Post("/documents-dir", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    res.set_content(json_string(documents_dir), kJson);
  });

  server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    auto file = files(req.path == "/" ? std::string_view("/index.html") : std::string_view(req.path));
    if (!file) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    res.set_content(std::move(file->bytes), uncompressed_type(file->content_type).c_str());
  });
}

BrowserBridge::BrowserBridge(CommandHandler handler, FileLookup files, std::string token,
                             std::string documents_dir)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->files = std::move(files);
  impl_->token = std::move(token);
  impl_->documents_dir = std::move(documents_dir);
  impl_->install_routes();
}

BrowserBridge::~BrowserBridge() = default;

std::expected<int, std::string> BrowserBridge::bind(int port) {
  if (port == 0) {
    const int bound = impl_->server.bind_to_any_port("127.0.0.1");
    if (bound < 0) return std::unexpected("cannot listen on 127.0.0.1");
    impl_->port = bound;
  } else {
    if (!impl_->server.bind_to_port("127.0.0.1", port))
      return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port));
    impl_->port = port;
  }
  return impl_->port;
}

std::string BrowserBridge::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

bool BrowserBridge::listen() { return impl_->server.listen_after_bind(); }
void BrowserBridge::stop() { impl_->server.stop(); }
bool BrowserBridge::is_running() const { return impl_->server.is_running(); }

}  // namespace quorvale::shell
