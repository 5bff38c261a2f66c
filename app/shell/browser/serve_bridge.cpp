// The HTTP side of browser mode: host and token checks on a request's head before anything
// else (its body included), then commands through the command handler and page files from the
// lookup.
#include <httplib.h>
#include <malloc.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "guarded_server.hpp"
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
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A Host naming anything but this machine's loopback with our port is how a foreign page
// reaches us through DNS rebinding; such requests never get further.
bool host_allowed(const std::string& host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || lower(host) == "localhost" + suffix;
}

bool token_matches(const std::string& given, const std::string& token) {
  return !token.empty() && given.size() == token.size() &&
         sodium_memcmp(given.data(), token.data(), token.size()) == 0;
}

void refuse(httplib::Response& res) {
  res.status = 403;
  res.set_content("Forbidden", "text/plain");
}

struct Refusal {
  int status;
  const char* text;
};

bool has_body(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") ||
         req.get_header_value<std::uint64_t>("Content-Length") > 0;
}

// The page's own files and nothing else: no inline script, no other site, no framing. The page
// sets no style attributes, so inline style is refused too.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src "
    "'self'; "
    "connect-src 'self'; object-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action "
    "'none'";

}  // namespace

struct BrowserBridge::Impl {
  CommandHandler handler;
  FileLookup files;
  std::string token;
  std::string documents_dir;
  ServeLimits limits;
  GuardedServer server;
  int port = 0;

  Impl(CommandHandler handler, FileLookup files, std::string token, std::string documents_dir,
       ServeLimits limits)
      : handler(std::move(handler)),
        files(std::move(files)),
        token(std::move(token)),
        documents_dir(std::move(documents_dir)),
        limits(limits),
        server(limits, [this](const httplib::Request& req) { return admission(req); }) {}

  void install_routes();
  bool authorised(const httplib::Request& req) const {
    return token_matches(req.get_header_value(std::string(kTokenHeader)), token);
  }
  // Decided on the head alone, before a byte of the body is read: a request from anywhere but
  // this machine's loopback, or one that may carry a body without the token, goes no further.
  std::optional<Refusal> refusal(const httplib::Request& req) const;
  Admission admission(const httplib::Request& req) const {
    if (refusal(req)) return Admission::Refused;
    return req.method == "POST" ? Admission::Command : Admission::PageFile;
  }
};

std::optional<Refusal> BrowserBridge::Impl::refusal(const httplib::Request& req) const {
  if (!host_allowed(req.get_header_value("Host"), port)) return Refusal{403, "Forbidden"};
  if (req.method == "GET" || req.method == "HEAD") {
    // A body here would be read as the next request.
    if (has_body(req)) return Refusal{400, "Bad Request"};
    return std::nullopt;
  }
  if (!authorised(req)) return Refusal{403, "Forbidden"};
  if (req.method != "POST") return Refusal{405, "Method Not Allowed"};
  // A compressed body could unpack to any size; the page never sends one.
  const std::string encoding = lower(req.get_header_value("Content-Encoding"));
  if (!encoding.empty() && encoding != "identity") return Refusal{415, "Unsupported Media Type"};
  // Without either, the body would run until the client closes; the page always sends a length.
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
    return Refusal{411, "Length Required"};
  if (req.get_header_value<std::uint64_t>("Content-Length") > limits.max_body_bytes)
    return Refusal{413, "Payload Too Large"};
  return std::nullopt;
}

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

// The server runs for hours: what a command's answer took is returned to the system once the
// answer is out, so memory does not grow with each large register opened.
void give_back_memory() { malloc_trim(0); }

// A large answer goes out as a chunked body, written piece by piece as it is produced rather
// than built as one string first.
void send_in_pieces(httplib::Response& res, quorvale::Answer answer) {
  auto held = std::make_shared<quorvale::Answer>(std::move(answer));
  res.set_chunked_content_provider(
      kJson,
      [held](std::size_t, httplib::DataSink& sink) {
        held->write_to([&sink](std::string_view piece) {
          // A client that went away takes nothing more; the rest is produced and dropped.
          if (sink.is_writable()) sink.write(piece.data(), piece.size());
        });
        sink.done();
        return true;
      },
      [](bool) { give_back_memory(); });
}

// An answer built whole; a large one is let go of and the memory handed back only once it has
// been sent (handing it back before, while the reply still held it, returned nothing).
void send_whole(httplib::Response& res, std::string text) {
  constexpr std::size_t kLarge = std::size_t{256} << 10;
  if (text.size() < kLarge) {
    res.set_content(std::move(text), kJson);
    return;
  }
  auto held = std::make_shared<std::string>(std::move(text));
  const std::size_t size = held->size();
  res.set_content_provider(
      size, kJson,
      [held](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(held->data() + offset, std::min(length, held->size() - offset));
      },
      [held](bool) {
        std::string().swap(*held);
        give_back_memory();
      });
}

}  // namespace

void BrowserBridge::Impl::install_routes() {
  // Answers with the token in the address must not leak it to other sites through Referer,
  // and nothing here should be cached or framed.
  server.set_default_headers({{"Cache-Control", "no-store"},
                              {"Referrer-Policy", "no-referrer"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"}});
  server.set_payload_max_length(limits.max_body_bytes);
  // Only what the Keep-Alive header announces; GuardedServer keeps the time itself.
  server.set_keep_alive_timeout(
      std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(limits.idle_timeout).count()));

  // Runs before httplib reads a body; what it refuses, GuardedServer closes without reading.
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const auto refused = refusal(req);
    if (!refused) return httplib::Server::HandlerResponse::Unhandled;
    res.status = refused->status;
    res.set_header("Connection", "close");
    res.set_content(refused->text, "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  // "Expect: 100-continue" asks before sending the body: a refused request is answered then.
  server.set_expect_100_continue_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        const auto refused = refusal(req);
        if (!refused) return 100;
        res.status = refused->status;
        res.set_header("Connection", "close");
        res.set_content(refused->text, "text/plain");
        return refused->status;
      });

  server.Post(R"(/invoke/([A-Za-z0-9_]+))", [this](const httplib::Request& req,
                                                   httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    const std::string_view args =
        req.body.empty() ? std::string_view("{}") : std::string_view(req.body);
    auto reply = handler(req.matches[1].str(), args);
    auto& answer = reply.answer;
    // Beside the answer, as the window's bridge passes them: the undo state after
    // a command that may change the books, and the kind of a failure.
    if (!reply.undo_state.empty()) {
      res.set_header("X-Quorvale-Undo-State", reply.undo_state);
    }
    if (answer && answer->streamed()) {
      res.status = 200;
      send_in_pieces(res, std::move(*answer));
    } else if (answer) {
      res.status = 200;
      send_whole(res, std::move(*answer).text());
    } else {
      res.status = 422;
      res.set_header("X-Quorvale-Error-Kind", std::string(error_kind_name(answer.error().kind)));
      res.set_content(json_string(answer.error().message), kJson);
    }
  });

  server.Post("/documents-dir", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req)) return refuse(res);
    res.set_content(json_string(documents_dir), kJson);
  });

  server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    auto file =
        files(req.path == "/" ? std::string_view("/index.html") : std::string_view(req.path));
    if (!file) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    res.set_header("Content-Security-Policy", kContentSecurityPolicy);
    res.set_content(std::move(file->bytes), uncompressed_type(file->content_type).c_str());
  });
}

BrowserBridge::BrowserBridge(CommandHandler handler, FileLookup files, std::string token,
                             std::string documents_dir, ServeLimits limits)
    : impl_(std::make_unique<Impl>(std::move(handler), std::move(files), std::move(token),
                                   std::move(documents_dir), limits)) {
  impl_->install_routes();
}

BrowserBridge::~BrowserBridge() = default;

std::expected<int, std::string> BrowserBridge::bind(int port) {
  const int bound = impl_->server.bind_loopback(port);
  if (bound < 0)
    return std::unexpected(port == 0 ? "cannot listen on 127.0.0.1"
                                     : "cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = bound;
  return bound;
}

std::string BrowserBridge::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

bool BrowserBridge::listen() { return impl_->server.listen_after_bind(); }
void BrowserBridge::stop() { impl_->server.stop(); }
bool BrowserBridge::is_running() const { return impl_->server.is_running(); }

}  // namespace quorvale::shell
