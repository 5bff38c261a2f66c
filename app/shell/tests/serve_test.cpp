/*
 * Drives the browser-mode bridge over loopback HTTP, then checks the two free functions that read
 * the port argument and make the session token. The Bridge tests send requests through the
 * fixture's post() or a plain httplib client on port_, compare status, headers and body, and read
 * calls() to learn which commands got as far as the handler. A command needs both the token header
 * and a Host that names loopback with the bound port, while page files need the Host alone.
 */
#include "serve.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <vector>

#include "bridge_fixture.hpp"

namespace quorvale::shell {
namespace {

using testing::BridgeFixture;
using testing::kToken;

class Bridge : public BridgeFixture {};

TEST_F(Bridge, PrintsTheLoopbackAddressWithTheToken) {
  // The token rides in the query of the address, whereas commands carry it in the X-Quorvale-Token
  // header.
  EXPECT_EQ(bridge_->address(),
            "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + std::string(kToken));
}

TEST_F(Bridge, RefusesCommandsWithoutTheTokenOrFromAForeignHost) {
  const std::string token(kToken);
  const std::string port = std::to_string(port_);
  // Each row spoils one point of a good request. The first five omit the token or get it wrong;
  // the last five send the right token with a Host other than loopback plus this port. One row
  // sends just the start of the token and one sends the token with a digit added, so a comparison
  // by prefix in either direction would fail here.
  const struct {
    const char* what;
    httplib::Headers headers;
  } cases[] = {
      {"no token", {}},
      {"wrong token", {{"X-Quorvale-Token", "fedcba9876543210fedcba9876543210"}}},
      {"token prefix", {{"X-Quorvale-Token", token.substr(0, 31)}}},
      {"token with more", {{"X-Quorvale-Token", token + "0"}}},
      {"empty token", {{"X-Quorvale-Token", ""}}},
      {"foreign host", {{"X-Quorvale-Token", token}, {"Host", "attacker.example:" + port}}},
      {"foreign host, no port", {{"X-Quorvale-Token", token}, {"Host", "attacker.example"}}},
      {"loopback without port", {{"X-Quorvale-Token", token}, {"Host", "127.0.0.1"}}},
      {"loopback, other port", {{"X-Quorvale-Token", token}, {"Host", "127.0.0.1:1"}}},
      {"lookalike host",
       {{"X-Quorvale-Token", token}, {"Host", "localhost.attacker.example:" + port}}},
  };
  for (const auto& c : cases) {
    // The refusal must not depend on the path, so each of the ten header sets is tried on all
    // three.
    for (const char* path : {"/invoke/about", "/invoke/delete_account", "/documents-dir"}) {
      auto res = post(path, c.headers, R"({"id":"x"})");
      ASSERT_TRUE(res) << c.what;
      EXPECT_EQ(res->status, 403) << c.what << " " << path;
      // The folder answer contains this word, so a refusal that leaked it would show.
      EXPECT_EQ(res->body.find("Documents"), std::string::npos) << c.what;
    }
  }
  // A bridge that ran the command and then answered 403 would pass the loop and fail only here.
  EXPECT_TRUE(calls().empty());
}

TEST_F(Bridge, AnswersACommandWithTheTokenThroughTheHandler) {
  for (const std::string& host_header : {host(), "localhost:" + std::to_string(port_)}) {
    auto res =
        post("/invoke/about", {{"X-Quorvale-Token", std::string(kToken)}, {"Host", host_header}},
             R"({"path":"/tmp/books.json"})");
    ASSERT_TRUE(res) << host_header;
    EXPECT_EQ(res->status, 200) << host_header;
    EXPECT_EQ(res->body, R"({"version":"0.1.0-alpha"})");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  }
  // One call for each Host value. The arguments equal the request body byte for byte, so the JSON
  // is handed on as it came.
  const auto made = calls();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].command, "about");
  EXPECT_EQ(made[0].args, R"({"path":"/tmp/books.json"})");
}

// Compressing a large register answer over loopback took most of a minute; answers and
// scripts go out as they are, whatever the browser accepts.
TEST_F(Bridge, SendsAnswersAndScriptsUncompressed) {
  const httplib::Headers accepts_all = {{"X-Quorvale-Token", std::string(kToken)},
                                        {"Accept-Encoding", "gzip, deflate, br"}};
  auto answer = post("/invoke/about", accepts_all);
  ASSERT_TRUE(answer);
  // httplib can undo an encoding before it hands over the body, so a correct body alone would not
  // prove that nothing was compressed.
  EXPECT_EQ(answer->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(answer->body, R"({"version":"0.1.0-alpha"})");

  httplib::Client client("127.0.0.1", port_);
  auto script = client.Get("/build/bundle.js", {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Encoding"), "");
}

// A large answer goes out in pieces as it is written; the page receives the same bytes.
TEST_F(Bridge, SendsALargeAnswerInPiecesWithTheSameBytes) {
  auto res = post("/invoke/large", {{"X-Quorvale-Token", std::string(kToken)},
                                    {"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(res->get_header_value("Content-Encoding"), "");
  EXPECT_EQ(res->get_header_value("Transfer-Encoding"), "chunked");
  EXPECT_EQ(res->body.size(), testing::large_answer_text().size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print both large texts.
  EXPECT_TRUE(res->body == testing::large_answer_text());
}

TEST_F(Bridge, ACommandErrorIsA422WithTheErrorAsAJsonString) {
  auto res = post("/invoke/failing", {{"X-Quorvale-Token", std::string(kToken)}}, "");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(res->body, R"("Account not found")");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].args, "{}");  // an empty body is no arguments
}

TEST_F(Bridge, TheErrorKindAndTheUndoStateTravelInHeaders) {
  const httplib::Headers token{{"X-Quorvale-Token", std::string(kToken)}};
  // The two headers are independent: "changing" fails and still sends an undo state, "undoable"
  // succeeds and sends one without a kind. An empty string expects the header to be absent or
  // empty, since get_header_value returns "" for both.
  const struct {
    const char* command;
    int status;
    const char* body;
    const char* kind;
    std::string_view undo_state;
  } cases[] = {
      {"changing", 422, R"("Changed on disk")", "changed_outside", testing::kUndoState},
      {"failing", 422, R"("Account not found")", "failed", ""},
      {"undoable", 200, "null", "", testing::kUndoState},
      {"about", 200, R"({"version":"0.1.0-alpha"})", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto res = post(std::string("/invoke/") + c.command, token);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.body);
    EXPECT_EQ(res->get_header_value("X-Quorvale-Error-Kind"), c.kind);
    EXPECT_EQ(res->get_header_value("X-Quorvale-Undo-State"), c.undo_state);
  }
}

TEST_F(Bridge, AnswersTheDocumentsFolderToTheTokenOnly) {
  auto res = post("/documents-dir", {{"X-Quorvale-Token", std::string(kToken)}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"("/home/someone/Documents")");
}

TEST_F(Bridge, ServesPageFilesToALoopbackHostOnly) {
  httplib::Client client("127.0.0.1", port_);
  // No token is sent, because a browser loading a page or a script from its address cannot add the
  // custom header.
  auto index = client.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<!doctype html><title>Quorvale</title>");
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(index->get_header_value("Referrer-Policy"),
            "no-referrer");  // the token stays in this page
  // Only the page's own files may run, load or be framed.
  const std::string policy = index->get_header_value("Content-Security-Policy");
  for (const char* directive :
       {"default-src 'self'", "script-src 'self'", "connect-src 'self'", "frame-ancestors 'none'",
        "base-uri 'none'", "form-action 'none'", "object-src 'none'"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive << " in " << policy;
  }
  // Catches 'unsafe-inline' and 'unsafe-eval' in whichever directive they appear.
  EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;

  // The query takes no part in finding the file.
  auto script = client.Get("/build/bundle.js?token=ignored");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "application/javascript; charset=utf-8");

  auto missing = client.Get("/secret.txt");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  auto foreign = client.Get("/", {{"Host", "attacker.example:" + std::to_string(port_)}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  // The page's title holds this word, so the refusal does not carry the page.
  EXPECT_EQ(foreign->body.find("Quorvale"), std::string::npos);
}

TEST(ServeArguments, PortIsOptionalAndChecked) {
  // No port means the arguments are refused, while 0 is the result when none are given. 65535 is
  // the highest TCP port and 65536 is one past it; "80x" must be refused, not read as 80.
  const struct {
    std::vector<std::string> words;
    std::optional<int> port;
  } cases[] = {
      {{}, 0},
      {{"--port", "0"}, 0},
      {{"--port", "8123"}, 8123},
      {{"--port=65535"}, 65535},
      {{"--port"}, std::nullopt},
      {{"--port", "65536"}, std::nullopt},
      {{"--port", "-1"}, std::nullopt},
      {{"--port", "80x"}, std::nullopt},
      {{"--host", "0.0.0.0"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The parser takes writable char pointers, so the const row is copied. The pointers stay valid
    // because words is not changed after they are taken. argv holds the words alone, with no
    // program name in front and no closing null.
    std::vector<std::string> words = c.words;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    auto port = parse_serve_port(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(port.has_value(), c.port.has_value()) << (words.empty() ? "" : words.back());
    // A difference in presence is already reported above; values are compared only when both sides
    // have one.
    if (port && c.port) {
      EXPECT_EQ(*port, *c.port);
    }
  }
}

TEST(ServeToken, IsThirtyTwoHexDigitsAndFreshEachTime) {
  const std::string a = make_session_token(), b = make_session_token();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two random draws of 32 hex digits, 128 bits, practically never coincide, so equal tokens mean
  // a fixed or repeated value.
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quorvale::shell
