// Test helper: a small HTTP server on 127.0.0.1 (a free port) that answers from a table of
// paths and records every request it receives.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::shell::testing {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::string content_type;
  std::string body;
};

class LoopbackServer {
 public:
  LoopbackServer() {
    // Recorded before answering, so a client that has its answer finds its request here.
    const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      received_.push_back({req.method, req.path, req.get_header_value("Content-Type"), req.body});
      arrived_.notify_all();
      auto found = routes_.find(req.path);
      if (found == routes_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(found->second, "application/octet-stream");
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  ~LoopbackServer() {
    // stop() only takes effect once the accept loop runs.
    while (!server_.is_running()) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(body);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::vector<ReceivedRequest> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // Waits until `count` requests have arrived; the bound only keeps a broken test from hanging.
  std::vector<ReceivedRequest> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  httplib::Server server_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, std::string> routes_;
  std::vector<ReceivedRequest> received_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace quorvale::shell::testing
