#include "navigation.hpp"

#include <cctype>

namespace quorvale::shell {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool is_web_address(std::string_view uri) {
  // The whole scheme and its slashes, not just the letters "http": "httpx:" or "http:foo" are
  // not web addresses a browser should be handed.
  return (starts_with_ignoring_case(uri, "http://") && uri.size() > 7) ||
         (starts_with_ignoring_case(uri, "https://") && uri.size() > 8);
}

NavigationVerdict judge_navigation(std::string_view uri, bool new_window) {
  if (new_window)
    return is_web_address(uri) ? NavigationVerdict::OpenInBrowser : NavigationVerdict::Refuse;
  if (uri.starts_with(kPageOrigin) &&
      (uri.size() == kPageOrigin.size() || uri[kPageOrigin.size()] == '/')) {
    return NavigationVerdict::Allow;
  }
  return NavigationVerdict::Refuse;
}

}  // namespace quorvale::shell
