/*
 * Covers both directions of the text protocol between the page and the shell. Incoming calls are
 * JSON messages that are parsed and checked; outgoing answers and events become JavaScript
 * statements for the page to run. The string literal escaping is tested first because the scripts
 * tested at the end depend on it to carry arbitrary text.
 */
#include "bridge_protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::shell {
namespace {

TEST(JsStringLiteral, EscapesEverythingThatCouldBreakTheScript) {
  static const struct {
    // A std::string rather than a C string, because one case holds a NUL byte and needs its
    // explicit length of 8 to keep the text after it.
    std::string text;
    const char* literal;
  } cases[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\books\\a.json", R"("C:\\books\\a.json")"},
      {"line\nnext\r\tx", R"("line\nnext\r\tx")"},
      {std::string("nul\0here", 8), R"("nul\u0000here")"},
      {"\x1b\x7f", R"("\u001b\u007f")"},
      {"</script>'", R"("</script>'")"},
      {"caf\xc3\xa9", R"("caf\u00e9")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},  // line breaks to JavaScript
      {"\xf0\x9f\x92\xb0", R"("\ud83d\udcb0")"},          // outside the basic plane
      {"bad\xff", R"("bad\ufffd")"},
      {"cut\xe2\x80", R"("cut\ufffd\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong form of '/'
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // a lone surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(js_string_literal(c.text), c.literal) << c.literal;
}

TEST(BridgeMessage, ReadsTheCallAndItsArgumentText) {
  // `args` is JSON text inside a JSON string, so parsing the message strips one level of escaping
  // and leaves text that can itself be parsed as JSON.
  const auto message = parse_bridge_message(
      R"({"id":7,"command":"load_file","args":"{\"path\":\"/tmp/a b.json\"}"})");
  ASSERT_TRUE(message.has_value()) << message.error();
  EXPECT_EQ(message->id, 7u);
  EXPECT_EQ(message->command, "load_file");
  EXPECT_EQ(message->args_json, R"({"path":"/tmp/a b.json"})");

  // Members may come in either order, and a call without `args` gets an empty object, so the
  // argument text is still valid JSON.
  const auto bare = parse_bridge_message(R"({"command":"accounts","id":1})");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  EXPECT_EQ(bare->args_json, "{}");
}

// The id must be a whole, non-negative number and the command a string, both present. The last
// case shows that `args` given as a real object is refused too, even though its content would be
// usable.
TEST(BridgeMessage, RefusesMalformedCalls) {
  for (const char* json : {
           "",
           "not json",
           "[1,2]",
           R"({"command":"accounts"})",
           R"({"id":-1,"command":"accounts"})",
           R"({"id":1.5,"command":"accounts"})",
           R"({"id":"1","command":"accounts"})",
           R"({"id":1})",
           R"({"id":1,"command":4})",
           R"({"id":1,"command":"accounts","args":{}})",
       }) {
    EXPECT_FALSE(parse_bridge_message(json).has_value()) << json;
  }
}

// The result has two layers: an error for unusable input, and inside a success an empty optional
// for an argument that is null or missing.
TEST(TextArgument, ReadsTextTreatsNullAsAbsentAndRefusesOtherValues) {
  const char* args = R"({"defaultPath":"/home/me/Documents","extension":null,"count":3})";
  EXPECT_EQ(text_argument(args, "defaultPath").value(),
            std::optional<std::string>("/home/me/Documents"));
  EXPECT_EQ(text_argument(args, "extension").value(), std::nullopt);
  EXPECT_EQ(text_argument(args, "missing").value(), std::nullopt);
  EXPECT_FALSE(text_argument(args, "count").has_value());
  // Arguments that are not an object, or not JSON at all, are an error rather than an absent
  // value.
  EXPECT_FALSE(text_argument("[]", "url").has_value());
  EXPECT_FALSE(text_argument("{", "url").has_value());
}

TEST(BridgeScripts, CarryTheAnswerOrErrorAsText) {
  // The answer reaches settle as a quoted string, not as an object literal, so its own quotes are
  // escaped.
  EXPECT_EQ(settle_script(3, std::string(R"({"a":"x"})")),
            R"(window.__quorvale_shell__.settle(3, true, "{\"a\":\"x\"}");)");
  EXPECT_EQ(settle_script(12, std::unexpected(std::string("Account \"Cash\" exists"))),
            R"(window.__quorvale_shell__.settle(12, false, "Account \"Cash\" exists");)");
  // An answer written in pieces is escaped into the script piece by piece, to the same bytes.
  const std::vector<std::string> pieces = {R"([{"d":"caf)", "\u00e9\"\\ \u20ac\n\"},", "",
                                           "{\"e\":\"\x01 \U0001F600\"}]"};
  std::string whole;
  for (const auto& piece : pieces) whole += piece;
  // The pieces include an empty one and hold quotes, a backslash, control characters and
  // characters of two, three and four bytes. Escaping the joined text in one go gives the
  // reference result.
  EXPECT_EQ(settle_script(4, Answer::written_by([&](const AnswerSink& sink) {
                            for (const auto& piece : pieces) sink(piece);
                          })),
            "window.__quorvale_shell__.settle(4, true, " + js_string_literal(whole) + ");");
  // The kind of a failure the page acts on, and the undo state, follow the answer.
  EXPECT_EQ(settle_script(5, CommandReply{std::unexpected(
                                 CommandError{ErrorKind::ChangedOutside, "Changed on disk"})}),
            R"(window.__quorvale_shell__.settle(5, false, "Changed on disk", "changed_outside");)");
  // Arguments are positional: with an undo state but no error kind, an empty string fills the
  // fourth place so that the undo text stays fifth. The earlier calls, which have neither, stop
  // after the third.
  EXPECT_EQ(settle_script(6, CommandReply{std::string("null"), R"({"undo":null})"}),
            R"(window.__quorvale_shell__.settle(6, true, "null", "", "{\"undo\":null}");)");
  EXPECT_EQ(event_script("file-new", "{}"),
            R"(window.__quorvale_shell__.deliver("file-new", "{}");)");
}

}  // namespace
}  // namespace quorvale::shell
