// The window is painted in the page's background before the page arrives: the colour is read
// from the page's stylesheet, so a change of the page's colour cannot leave a mismatched flash.
#include "page_background.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "test_support/build_paths.hpp"

namespace quorvale::shell {
namespace {

TEST(PageBackgroundTest, ReadsTheBodyRuleAsTheCascadeWould) {
  const struct {
    const char* why;
    const char* css;
    std::optional<Rgb> expected;
  } cases[] = {
      {"six digits", "body { color: #333; background-color: #4a4b4c; }", Rgb{0x4a, 0x4b, 0x4c}},
      {"three digits, shorthand property", "body{background:#444}", Rgb{0x44, 0x44, 0x44}},
      {"upper case", "body { background-color: #FFFFFF; }", Rgb{0xff, 0xff, 0xff}},
      {"in a selector list", "html, body { background-color: #123456; }", Rgb{0x12, 0x34, 0x56}},
      {"the later rule wins", "body { background: #111; }\nbody { background-color: #222; }",
       Rgb{0x22, 0x22, 0x22}},
      {"another element's rule is not the page's", "body .card { background-color: #fff; }",
       std::nullopt},
      {"a class named like it", ".body { background-color: #fff; }", std::nullopt},
      {"a commented-out rule", "/* body { background: #fff; } */ p { color: #000; }", std::nullopt},
      {"a commented selector beside the real one",
       "/* the page */ body { background-color: #444; } p { background: #fff; }",
       Rgb{0x44, 0x44, 0x44}},
      {"a colour that only holds sometimes",
       "body { background: #444; } @media (prefers-color-scheme: light) { body { background: "
       "#fff; } p { color: #000; } }",
       Rgb{0x44, 0x44, 0x44}},
      {"another form of colour is not guessed", "body { background-color: rgb(1, 2, 3); }",
       std::nullopt},
      {"not a colour", "body { background-color: #44; }", std::nullopt},
      {"no closing brace", "body { background-color: #444;", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(body_background(c.css), c.expected);
  }
}

// The page the executable carries states its background in a form read here; otherwise the
// window would open in the default grey whatever the page turned into.
TEST(PageBackgroundTest, TheEmbeddedPageNamesItsBackground) {
  std::ifstream file(std::string(build_paths::embedded_page_dir) + "/global.css");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(body_background(text.str()).has_value());
}

}  // namespace
}  // namespace quorvale::shell
