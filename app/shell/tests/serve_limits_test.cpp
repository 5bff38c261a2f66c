// Browser mode against clients that do not play fair: bodies without the token, requests that
// never end, many ranges, idle and slow connections. Each runs against the real server on
// 127.0.0.1; loops are bounded and end by themselves, and nothing here asserts a duration.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge_fixture.hpp"
#include "test_support/build_paths.hpp"
#include "test_support/environment.hpp"
#include "test_support/process.hpp"
#include "test_support/temp_dir.hpp"

namespace quorvale::shell {
namespace {

using testing::BridgeFixture;
using testing::kIndexPage;
using testing::kToken;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A connected socket to the port; reads give up after 60 s, only so that a server that never
// answers fails the test instead of hanging it.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval guard{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  bool send(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Everything the server sends until it closes (or the guard gives up).
  std::string read_to_end() {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  // Whether the server has answered or closed; waits up to `ms`.
  bool server_spoke(int ms) {
    pollfd fd{fd_, POLLIN, 0};
    return ::poll(&fd, 1, ms) > 0;
  }

  // Sends `head`, then `filler` again and again while the server stays silent, at most
  // `most` bytes: what a request that never ends looks like. Returns the bytes sent.
  std::size_t send_endlessly(std::string_view head, std::string_view filler, std::size_t most) {
    std::size_t sent = 0;
    if (!send(head)) return sent;
    sent += head.size();
    std::size_t at = 0;  // within filler: each copy goes out whole, however the sends split it
    while (sent < most && !server_spoke(0)) {
      const ssize_t n =
          ::send(fd_, filler.data() + at, filler.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        at = (at + static_cast<std::size_t>(n)) % filler.size();
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        server_spoke(50);  // the server is not taking more: wait for its answer a little
      } else {
        break;
      }
    }
    return sent;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// A request's head, sent as it is, and the status the server must answer it with.
struct HeadCase {
  const char* what;
  std::string head;
  const char* status;
};

class BridgeLimits : public BridgeFixture {};

TEST_F(BridgeLimits, RefusesOnTheHeadAloneWithoutWaitingForTheBody) {
  const std::string token = "X-Quorvale-Token: " + std::string(kToken) + "\r\n";
  const std::string ours = "Host: " + host() + "\r\n";
  const HeadCase cases[] = {
      {"60 MB without the token",
       "POST /invoke/about HTTP/1.1\r\n" + ours + "Content-Length: 60000000\r\n\r\n", "403"},
      {"60 MB from a foreign host",
       "POST /invoke/about HTTP/1.1\r\nHost: attacker.example\r\n" + token +
           "Content-Length: 60000000\r\n\r\n",
       "403"},
      {"chunked without the token",
       "POST /invoke/about HTTP/1.1\r\n" + ours + "Transfer-Encoding: chunked\r\n\r\n", "403"},
      {"asking to continue without the token",
       "POST /invoke/about HTTP/1.1\r\n" + ours +
           "Expect: 100-continue\r\nContent-Length: 60000000\r\n\r\n",
       "403"},
      {"documents folder without the token",
       "POST /documents-dir HTTP/1.1\r\n" + ours + "Content-Length: 9000\r\n\r\n", "403"},
      {"over the body limit",
       "POST /invoke/about HTTP/1.1\r\n" + ours + token + "Content-Length: 9000000\r\n\r\n", "413"},
      {"compressed",
       "POST /invoke/about HTTP/1.1\r\n" + ours + token +
           "Content-Encoding: gzip\r\nContent-Length: 20\r\n\r\n",
       "415"},
      {"neither length nor chunks", "POST /invoke/about HTTP/1.1\r\n" + ours + token + "\r\n",
       "411"},
      {"another method",
       "PUT /invoke/about HTTP/1.1\r\n" + ours + token + "Content-Length: 20\r\n\r\n", "405"},
      {"a page file with a body", "GET / HTTP/1.1\r\n" + ours + "Content-Length: 20\r\n\r\n",
       "400"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.connected()) << c.what;
    ASSERT_TRUE(connection.send(c.head)) << c.what;
    // The body never comes: the answer must not wait for it, and the connection then closes.
    const std::string answer = connection.read_to_end();
    EXPECT_EQ(status_line(answer).substr(0, 12), std::string("HTTP/1.1 ") + c.status)
        << c.what << ": " << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(calls().empty());
}

TEST_F(BridgeLimits, CutsARequestThatNeverEnds) {
  const std::string ours = "Host: " + host() + "\r\n";
  const std::string token = "X-Quorvale-Token: " + std::string(kToken) + "\r\n";
  const std::string header_line = "X-Filler: " + std::string(4000, 'a') + "\r\n";
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
  const struct {
    const char* what;
    std::string head;
    std::string filler;
    const char* status;
  } cases[] = {
      {"request line without an end", "GET /", std::string(0x10000, 'a'), "414"},
      {"header fields without an end", "GET / HTTP/1.1\r\n" + ours, header_line, "400"},
      {"chunked body without an end",
       "POST /invoke/about HTTP/1.1\r\n" + ours + token + "Transfer-Encoding: chunked\r\n\r\n",
       chunk, "400"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.connected()) << c.what;
    const std::size_t most = 256 * kMiB;
    const std::size_t sent = connection.send_endlessly(c.head, c.filler, most);
    EXPECT_LT(sent, most) << c.what << ": the server kept reading";
    const std::string answer = connection.read_to_end();
    // Answered, unless the reset of a closed connection still receiving got there first.
    if (!answer.empty()) {
      EXPECT_EQ(status_line(answer).substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.what;
    }
  }
  EXPECT_TRUE(calls().empty());
}

TEST_F(BridgeLimits, TakesAChunkedCommandWithinTheLimit) {
  RawConnection connection(port_);
  ASSERT_TRUE(connection.connected());
  ASSERT_TRUE(connection.send("POST /invoke/about HTTP/1.1\r\nHost: " + host() +
                              "\r\nX-Quorvale-Token: " + std::string(kToken) +
                              "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                              "5\r\n{\"a\":\r\n2\r\n1}\r\n0\r\n\r\n"));
  EXPECT_EQ(status_line(connection.read_to_end()), "HTTP/1.1 200 OK");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].args, R"({"a":1})");
}

TEST_F(BridgeLimits, AnswersRangesWithTheWholeFileOr416) {
  std::string overlapping = "bytes=0-";
  for (int i = 0; i < 1500; ++i) overlapping += ",0-";
  const struct {
    const char* what;
    std::string range;
    int status;
  } cases[] = {
      {"1,500 overlapping parts", overlapping, 200},
      {"two parts", "bytes=0-1,3-4", 200},
      {"one part", "bytes=2-5", 200},
      {"past the end", "bytes=999999-", 200},
      {"not a range", "lines=1-2", 416},
  };
  for (const auto& c : cases) {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/", {{"Range", c.range}});
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    if (c.status == 200) {
      EXPECT_EQ(res->body, kIndexPage) << c.what;
    }
    EXPECT_EQ(res->get_header_value("Content-Type").find("multipart"), std::string::npos) << c.what;
  }
}

// Quick timeouts, so that waiting for the server to give up takes a moment.
class BridgeTimeouts : public BridgeFixture {
 protected:
  ServeLimits limits() const override {
    ServeLimits quick;
    quick.idle_timeout = std::chrono::milliseconds(100);
    quick.receive_timeout = std::chrono::milliseconds(300);
    return quick;
  }
};

TEST_F(BridgeTimeouts, ClosesAnIdleConnection) {
  RawConnection connection(port_);
  ASSERT_TRUE(connection.connected());
  EXPECT_EQ(connection.read_to_end(), "");  // closed by the server, not by the guard
  EXPECT_FALSE(connection.send("GET / HTTP/1.1\r\n\r\n") &&
               connection.read_to_end().starts_with("HTTP"));
}

TEST_F(BridgeTimeouts, CutsASlowSender) {
  const std::string ours = "Host: " + host() + "\r\n";
  const HeadCase cases[] = {
      {"request line", "GET /", "408"},
      {"header fields", "GET / HTTP/1.1\r\n" + ours + "X-Slow: ", "400"},
      {"body",
       "POST /invoke/about HTTP/1.1\r\n" + ours + "X-Quorvale-Token: " + std::string(kToken) +
           "\r\nContent-Length: 100000\r\n\r\n",
       "400"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.connected()) << c.what;
    ASSERT_TRUE(connection.send(c.head)) << c.what;
    // One byte at a time, each well within any stall timeout; bounded only as a guard.
    int bytes = 0;
    while (bytes < 100000 && !connection.server_spoke(20) && connection.send("a")) ++bytes;
    const std::string answer = connection.read_to_end();
    if (!answer.empty()) {
      EXPECT_EQ(status_line(answer).substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.what;
    }
    EXPECT_LT(bytes, 100000) << c.what;
  }
  EXPECT_TRUE(calls().empty());
}

// Few places and no timeouts to speak of: only giving way makes room for the user.
class BridgeCrowded : public BridgeFixture {
 protected:
  ServeLimits limits() const override {
    ServeLimits crowded;
    crowded.max_connections = 8;
    crowded.idle_timeout = std::chrono::minutes(10);
    crowded.receive_timeout = std::chrono::minutes(10);
    return crowded;
  }

  // Waits until the server has closed `count` of the connections (bounded only as a guard).
  static void wait_until_cut(const std::vector<std::unique_ptr<RawConnection>>& connections,
                             std::size_t count) {
    std::size_t cut = 0;
    for (int tries = 0; tries < 6000; ++tries) {
      cut = static_cast<std::size_t>(
          std::ranges::count_if(connections, [](const auto& c) { return c->server_spoke(0); }));
      if (cut >= count) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the server closed " << cut << " connections, expected " << count;
  }

  void expect_the_user_gets_through() {
    auto res = post("/invoke/about", {{"X-Quorvale-Token", std::string(kToken)}});
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(60));
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
  }
};

TEST_F(BridgeCrowded, TheUserGetsThroughWhile200IdleConnectionsAreOpen) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(idle.back()->connected());
  }
  wait_until_cut(idle, idle.size() - 8);
  expect_the_user_gets_through();
}

TEST_F(BridgeCrowded, TheUserGetsThroughWhile16SlowSendersHoldTheirRequests) {
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 16; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(slow.back()->connected());
    ASSERT_TRUE(
        slow.back()->send("POST /invoke/about HTTP/1.1\r\nHost: " + host() + "\r\nContent-Le"));
  }
  // Every slow sender is taken in first, eight of them cut to make room: otherwise one accepted
  // after the user's request could cut it while its head is still unread.
  wait_until_cut(slow, slow.size() - 8);
  expect_the_user_gets_through();
  EXPECT_EQ(calls().size(), 1u);
}

// Every place runs a command: a newcomer hears "busy, try again" rather than a reset, and gets
// through once the commands are done.
TEST_F(BridgeCrowded, ANewcomerPastTheRunningCommandsIsToldToTryAgain) {
  std::vector<std::thread> running;
  for (int i = 0; i < 8; ++i) {
    running.emplace_back([this] {
      post("/invoke/wait", {{"X-Quorvale-Token", std::string(kToken)}});
    });
  }
  for (int tries = 0; calls().size() < 8u && tries < 6000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(calls().size(), 8u);
  auto res = post("/invoke/about", {{"X-Quorvale-Token", std::string(kToken)}});
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(res->get_header_value("Retry-After"), "1");
  EXPECT_EQ(res->body, "Busy, try again: Quorvale is running as many commands as it can.");
  EXPECT_EQ(calls().size(), 8u);  // never run

  release_waiting_commands();
  for (auto& thread : running) thread.join();
  expect_the_user_gets_through();
}

// The real `quorvale serve` as a child process, so that its memory can be read.
class ServeProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<test_support::Process>(
        test_support::Launch{{build_paths::executable, "serve", "--port", "0"},
                             test_support::private_home_environment(home_.path()),
                             ""});
    const bool told =
        server_->wait_for_output([](std::string_view said) { return !address_line(said).empty(); });
    ASSERT_TRUE(told) << server_->out() << server_->err();
    const std::string line = address_line(server_->out());
    port_ = std::atoi(line.c_str() + 17);
    token_ = line.substr(line.find("token=") + 6);
    ASSERT_GT(port_, 0) << line;
  }

  void TearDown() override {
    if (server_) server_->stop();
  }

  // The address line once it is whole, after whatever start-up lines come first; empty before.
  static std::string address_line(std::string_view said) {
    const std::size_t at = said.find("http://127.0.0.1:");
    const std::size_t end = at == said.npos ? said.npos : said.find('\n', at);
    return end == said.npos ? std::string() : std::string(said.substr(at, end - at));
  }

  // The most memory the server has held so far (VmHWM), in bytes.
  std::size_t peak_memory() const {
    std::ifstream status("/proc/" + std::to_string(server_->pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
  }

  test_support::TempDir home_{"quorvale-serve"};
  std::unique_ptr<test_support::Process> server_;
  int port_ = 0;
  std::string token_;
};

TEST_F(ServeProcess, RefusedAndEndlessRequestsLeaveItsMemoryAlone) {
  httplib::Client client("127.0.0.1", port_);
  ASSERT_TRUE(client.Get("/"));
  const std::size_t before = peak_memory();
  ASSERT_GT(before, 0u);

  const std::string ours = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  const std::string body_block(kMiB, '{');
  for (int i = 0; i < 8; ++i) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.connected());
    connection.send_endlessly(
        "POST /invoke/about HTTP/1.1\r\n" + ours + "Content-Length: 60000000\r\n\r\n", body_block,
        60 * kMiB);
  }
  {
    RawConnection connection(port_);
    connection.send_endlessly("GET /", body_block, 256 * kMiB);
  }
  {
    RawConnection connection(port_);
    connection.send_endlessly("POST /invoke/about HTTP/1.1\r\n" + ours + "X-Quorvale-Token: " +
                                  token_ + "\r\nTransfer-Encoding: chunked\r\n\r\n",
                              "100000\r\n" + body_block + "\r\n", 256 * kMiB);
  }

  // Still serving, and it never held anything near the sizes sent (eight 60 MB bodies took
  // 669 MB when they were read before the token was checked).
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  const std::size_t after = peak_memory();
  EXPECT_LT(after - before, 48 * kMiB) << "peak " << before << " -> " << after;
}

}  // namespace
}  // namespace quorvale::shell
