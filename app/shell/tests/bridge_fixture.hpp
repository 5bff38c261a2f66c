// Test fixture: a browser bridge on a free loopback port with a recording command handler and
// a two-file page; `limits()` may be overridden to try the server's limits quickly.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serve.hpp"

namespace quorvale::shell::testing {

inline constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
inline constexpr std::string_view kIndexPage = "<!doctype html><title>Quorvale</title>";

// The `large` command's answer: written in many pieces, as a large register is.
inline std::string large_piece(int n) {
  return (n == 0 ? "[" : ",") + std::string(R"({"n":)") + std::to_string(n) + R"(,"text":"café )" +
         std::string(4000, 'x') + "\"}";
}
inline constexpr int kLargePieces = 300;
inline constexpr std::string_view kUndoState =
    R"({"undo":"Account added","redo":null,"changes":3})";
inline std::string large_answer_text() {
  std::string text;
  for (int n = 0; n < kLargePieces; ++n) text += large_piece(n);
  return text + "]";
}

struct Call {
  std::string command;
  std::string args;
};

class BridgeFixture : public ::testing::Test {
 protected:
  virtual ServeLimits limits() const { return {}; }

  void SetUp() override {
    bridge_ = std::make_unique<BrowserBridge>(
        [this](std::string_view command, std::string_view args) -> CommandReply {
          std::unique_lock lock(mutex_);
          calls_.push_back({std::string(command), std::string(args)});
          if (command == "failing") return CommandAnswer(std::unexpected("Account not found"));
          // A change that the books file's outside change kept from being saved.
          if (command == "changing") {
            return {std::unexpected(CommandError{ErrorKind::ChangedOutside, "Changed on disk"}),
                    std::string(kUndoState)};
          }
          if (command == "undoable") return {std::string("null"), std::string(kUndoState)};
          if (command == "wait") {
            // Runs until the test lets every waiting command go.
            lock.unlock();
            std::unique_lock held(hold_mutex_);
            hold_changed_.wait(held, [this] { return !holding_; });
            return CommandAnswer(std::string("null"));
          }
          if (command == "large") {
            return CommandAnswer(Answer::written_by([](const AnswerSink& sink) {
              for (int n = 0; n < kLargePieces; ++n) sink(large_piece(n));
              sink("]");
            }));
          }
          return CommandAnswer(R"({"version":"0.1.0-alpha"})");
        },
        [](std::string_view path) -> std::expected<PageFile, std::string> {
          if (path == "/index.html") return PageFile{"text/html", std::string(kIndexPage)};
          if (path == "/build/bundle.js")
            return PageFile{"application/javascript", "console.log(1)"};
          return std::unexpected("No page file");
        },
        std::string(kToken), "/home/someone/Documents", limits());
    auto port = bridge_->bind(0);
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    thread_ = std::thread([this] { bridge_->listen(); });
  }

  void TearDown() override {
    release_waiting_commands();
    while (!bridge_->is_running()) std::this_thread::yield();
    bridge_->stop();
    thread_.join();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  httplib::Result post(const std::string& path, httplib::Headers headers,
                       const std::string& body = "{}") {
    httplib::Client client("127.0.0.1", port_);
    // Generous: only a server that makes the request wait behind others comes near it.
    client.set_read_timeout(std::chrono::seconds(60));
    return client.Post(path.c_str(), headers, body, "application/json");
  }

  std::vector<Call> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // The `wait` command runs until this is called.
  void release_waiting_commands() {
    std::lock_guard held(hold_mutex_);
    holding_ = false;
    hold_changed_.notify_all();
  }

  std::unique_ptr<BrowserBridge> bridge_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::mutex hold_mutex_;
  std::condition_variable hold_changed_;
  bool holding_ = true;
};

}  // namespace quorvale::shell::testing
