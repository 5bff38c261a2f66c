// Browser mode: `quorvale serve [--port N]` serves the embedded page and answers its commands
// over HTTP on 127.0.0.1, so Quorvale runs in an ordinary browser where there is no desktop.
// Every command request must carry this run's random token and a Host naming 127.0.0.1 or
// localhost with the bound port; anything else is refused with 403 on its head alone, touches
// nothing, and has its body left unread. ServeLimits bound what any one connection may take.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"
#include "page_files.hpp"
#include "serve_limits.hpp"

namespace quorvale::shell {

// argv holds the words after "serve". Prints the address to open, then serves until killed.
// Returns the process exit status (2 for bad arguments or a port that cannot be bound).
int run_serve(quorvale::BooksState& state, int argc, char** argv);

// `--port N` or `--port=N`, 0 to 65535; 0 (the default) lets the system pick a free port.
std::expected<int, std::string> parse_serve_port(int argc, char** argv);

// 32 lower-case hex digits from the system's secure random source.
std::string make_session_token();

// The bridge's two seams: the command handler (the dispatcher in production) and the lookup
// of page files by path ("/index.html", "/build/bundle.js", …).
using CommandHandler =
    std::function<quorvale::CommandReply(std::string_view command, std::string_view args_json)>;
using FileLookup = std::function<std::expected<PageFile, std::string>(std::string_view path)>;

class BrowserBridge {
 public:
  BrowserBridge(CommandHandler handler, FileLookup files, std::string token,
                std::string documents_dir, ServeLimits limits = {});
  ~BrowserBridge();
  BrowserBridge(const BrowserBridge&) = delete;
  BrowserBridge& operator=(const BrowserBridge&) = delete;

  // Binds 127.0.0.1 (port 0 picks a free one) and returns the port bound.
  std::expected<int, std::string> bind(int port);
  // "http://127.0.0.1:PORT/?token=TOKEN", once bound.
  std::string address() const;
  // Serves until `stop`; false if the server could not run.
  bool listen();
  void stop();
  bool is_running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale::shell
