// `quorvale serve`: arguments, the session token, and the bridge run on the real dispatcher
// and the embedded page.
#include "serve.hpp"

#include <malloc.h>
#include <sodium.h>

#include <charconv>
#include <cstring>
#include <iostream>

#include "documents_dir.hpp"

namespace quorvale::shell {
namespace {

std::expected<int, std::string> parse_port(std::string_view text) {
  int port = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535)
    return std::unexpected("invalid port `" + std::string(text) + "`");
  return port;
}

}  // namespace

std::expected<int, std::string> parse_serve_port(int argc, char** argv) {
  int port = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    std::expected<int, std::string> parsed;
    if (word == "--port") {
      if (i + 1 >= argc) return std::unexpected("--port needs a number");
      parsed = parse_port(argv[++i]);
    } else if (word.starts_with("--port=")) {
      parsed = parse_port(word.substr(7));
    } else {
      return std::unexpected("unknown argument `" + std::string(word) + "`");
    }
    if (!parsed) return std::unexpected(parsed.error());
    port = *parsed;
  }
  return port;
}

std::string make_session_token() {
  if (sodium_init() < 0) return {};  // the bridge refuses every request against an empty token
  unsigned char random[16];
  randombytes_buf(random, sizeof random);
  char hex[2 * sizeof random + 1];
  sodium_bin2hex(hex, sizeof hex, random, sizeof random);
  return hex;
}

int run_serve(quorvale::BooksState& state, int argc, char** argv) {
  auto port = parse_serve_port(argc, argv);
  if (!port) {
    std::cerr << "quorvale serve: " << port.error() << "\nusage: quorvale serve [--port N]"
              << std::endl;
    return 2;
  }
  if (sodium_init() < 0) {
    std::cerr << "quorvale serve: the random source could not start" << std::endl;
    return 2;
  }
  // The server answers on a pool of threads, and glibc gives each thread that allocates its own
  // arena, which keeps what a large answer took (a register of a million rows) for that thread's
  // next one. Commands run one at a time under the books' lock anyway: one arena serves them all
  // and the memory stays where the first large answer left it.
  ::mallopt(M_ARENA_MAX, 1);
  BrowserBridge bridge(
      [&state](std::string_view command, std::string_view args) {
        return dispatch_reply(state, command, args);
      },
      [](std::string_view path) { return load_page_file(page_files(), path); },
      make_session_token(), documents_dir().string());
  if (auto bound = bridge.bind(*port); !bound) {
    std::cerr << "quorvale serve: " << bound.error() << std::endl;
    return 2;
  }
  std::cout << bridge.address() << std::endl;  // endl flushes: scripts wait for this line
  return bridge.listen() ? 0 : 1;
}

}  // namespace quorvale::shell
