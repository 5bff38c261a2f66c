/*
 * Performs blocking GET and POST requests over libcurl. Both calls start libcurl, get a handle
 * from one shared function that first checks the address, add what their method needs and run the
 * transfer. The global set-up object is declared before the handle, so it is destroyed after it;
 * reversing them would clean up libcurl while a handle still exists. Failures come back as text,
 * usually led by the address.
 */
#include "https_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "startup/about.hpp"

namespace quorvale::shell {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The scheme and host as libcurl itself reads the address, so the check and the request
// cannot disagree about where it goes.
struct Address {
  std::string scheme;
  std::string host;
  bool has_user = false;
};

std::expected<Address, std::string> parse_address(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::unexpected("not an address: " + url);
  Address address;
  // Both parts are lowercased, so the exact comparisons made later also match an address written
  // in capitals.
  for (auto [part, out] :
       {std::pair{CURLUPART_SCHEME, &address.scheme}, {CURLUPART_HOST, &address.host}}) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), part, &text, 0) != CURLUE_OK)
      return std::unexpected("not an address: " + url);
    *out = lower(text);
    // curl_url_get hands over an allocated string, so each one is copied and then released with
    // curl_free.
    curl_free(text);
  }
  char* user = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_USER, &user, 0) == CURLUE_OK) {
    address.has_user = true;
    curl_free(user);
  }
  return address;
}

bool is_loopback_http(const Address& address) {
  // The whole host is compared, so a longer name that merely begins with "localhost" does not
  // match. libcurl reports an IPv6 host with its brackets, hence "[::1]".
  return address.scheme == "http" &&
         (address.host == "127.0.0.1" || address.host == "localhost" || address.host == "[::1]");
}

// libcurl's global set-up is reference counted and thread-safe in this libcurl build, so
// every call brackets its own use.
struct CurlGlobal {
  CurlGlobal() : ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlGlobal() {
    if (ok) curl_global_cleanup();
  }
  // A copy would run the clean-up twice for one successful start.
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok;
};

// Links http_get to its write callback: the callback fills it through the user pointer, and
// http_get reads it once the transfer ends.
struct Body {
  std::string text;
  std::size_t limit;
  bool too_large = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the text never grows past the limit. With a limit of 10 and 8
  // bytes held, a chunk of 2 is taken and a chunk of 3 is refused.
  if (body->text.size() + n > body->limit) {
    body->too_large = true;
    return 0;  // aborts the transfer
  }
  body->text.append(data, n);
  return n;
}

// Reports every chunk as consumed so the transfer goes on. Without a callback libcurl would write
// the answer to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// A handle with the rules every request shares: the allowed schemes, https-only redirects,
// time limits that give up on a stalled server, no signals (we run on worker threads).
std::expected<Easy, std::string> open_request(const std::string& url) {
  if (auto allowed = check_fetch_url(url); !allowed) return std::unexpected(allowed.error());
  // Dereferenced without a test because check_fetch_url has just parsed the same string
  // successfully.
  const bool loopback = is_loopback_http(*parse_address(url));
  Easy curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return std::unexpected("could not start an HTTP request");
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // Applies to redirects from a loopback server too: it may redirect to https, but not to another
  // http address.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
  // Together these two give up when the speed stays below one byte per second for 60 seconds.
  // There is no limit on the total time, so a slow but moving download may finish.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  // Turns a status of 400 or above into a failed transfer; otherwise an error page would be
  // returned as if it were the requested content.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // Keeps loopback requests away from a proxy set in the environment, which could not reach this
  // machine's own servers by that address.
  if (loopback) curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  const std::string agent = std::string(kAppName) + "/" + kAppVersion;
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());  // copied by libcurl
  return curl;
}

std::expected<void, std::string> perform(CURL* h, const std::string& url) {
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) return std::unexpected(url + ": " + curl_easy_strerror(code));
  return {};
}

}  // namespace

std::expected<void, std::string> check_fetch_url(std::string_view url) {
  auto address = parse_address(std::string(url));
  if (!address) return std::unexpected(address.error());
  // User information stands before '@' and can look like a host name, while the request goes to
  // the name after it.
  if (address->has_user || address->host.empty())
    return std::unexpected("refused address " + std::string(url));
  if (address->scheme == "https" || is_loopback_http(*address)) return {};
  return std::unexpected("only https addresses are allowed: " + std::string(url));
}

std::expected<std::string, std::string> http_get(const std::string& url, std::size_t max_bytes) {
  CurlGlobal global;
  if (!global.ok) return std::unexpected("libcurl could not start");
  auto curl = open_request(url);
  if (!curl) return std::unexpected(curl.error());
  Body body{.text = {}, .limit = max_bytes};
  curl_easy_setopt(curl->get(), CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl->get(), CURLOPT_WRITEDATA, &body);
  auto done = perform(curl->get(), url);
  // Must come before the general check: the aborted transfer also fails in perform, and there it
  // would be reported only as a write error.
  if (body.too_large) return std::unexpected(url + ": the answer is larger than expected");
  if (!done) return std::unexpected(done.error());
  return std::move(body.text);
}

std::expected<void, std::string> http_post_json(const std::string& url, const std::string& body) {
  CurlGlobal global;
  if (!global.ok) return std::unexpected("libcurl could not start");
  auto curl = open_request(url);
  if (!curl) return std::unexpected(curl.error());
  CURL* h = curl->get();
  // libcurl keeps a pointer to this list, so it must live until perform returns. The entry
  // replaces the form content type libcurl would send by default.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: application/json"), &curl_slist_free_all);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // This option also makes the request a POST. libcurl does not copy the data, so `body` must stay
  // unchanged until perform returns; the explicit size keeps zero bytes from cutting it short.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
  return perform(h, url);
}

}  // namespace quorvale::shell
