/*
 * Checks judge_navigation against a table in which each row pairs an address and a new-window flag
 * with the verdict they must give together.
 */
#include "navigation.hpp"

#include <gtest/gtest.h>

namespace quorvale::shell {
namespace {

TEST(Navigation, TheWindowKeepsToThePageAndSendsWebLinksToTheBrowser) {
  using V = NavigationVerdict;
  static const struct {
    const char* uri;
    bool new_window;
    NavigationVerdict verdict;
  } cases[] = {
      {"quorvale://app/index.html", false, V::Allow},
      {"quorvale://app/", false, V::Allow},
      {"quorvale://app", false, V::Allow},
      {"quorvale://app/index.html#settings", false, V::Allow},
      {"quorvale://application/index.html", false, V::Refuse},  // another host, however alike
      {"quorvale://app/index.html", true, V::Refuse},           // no second window of the page
      {"https://example.org/invite", true, V::OpenInBrowser},
      {"http://example.org/", true, V::OpenInBrowser},
      {"HTTPS://example.org/", true, V::OpenInBrowser},
      {"https://example.org/", false, V::Refuse},  // never shown inside the window
      {"http:", true, V::Refuse},
      {"https://", true, V::Refuse},
      {"httpx://example.org/", true, V::Refuse},
      {"http:example.org", true, V::Refuse},
      {"javascript:alert(1)", true, V::Refuse},
      {"file:///etc/passwd", true, V::Refuse},
      {"file:///etc/passwd", false, V::Refuse},
      {"", false, V::Refuse},
  };
  for (const auto& c : cases) {
    // A mismatch does not stop the loop, so the address and flag in the message tell which row
    // failed.
    EXPECT_EQ(judge_navigation(c.uri, c.new_window), c.verdict)
        << c.uri << " new window " << c.new_window;
  }
}

}  // namespace
}  // namespace quorvale::shell
