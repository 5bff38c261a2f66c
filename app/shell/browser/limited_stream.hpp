// One browser-bridge connection as httplib reads and writes it, with limits that httplib lacks:
// each request may take only so many bytes (the head first, then the body its screen allows)
// and must arrive by a deadline, and a reply waits only so long for a client that does not
// read. A request line without an end or an endless chunked body so ends as a failed read
// instead of growing a buffer until memory runs out.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace quorvale::shell {

class LimitedStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  LimitedStream(int socket, std::chrono::milliseconds send_stall_timeout);

  // Waits up to `idle` for the next request to begin; false on timeout, end or error.
  bool wait_for_request(std::chrono::milliseconds idle);
  // A new request: it may take `head_bytes` until `allow` is called, and all of it must arrive
  // by `deadline`.
  void start_request(std::size_t head_bytes, Clock::time_point deadline);
  // The head has been read: the rest of the request may take `bytes` more.
  void allow(std::size_t bytes);
  // Why reading stopped, if a limit stopped it.
  enum class Stop { None, TooLarge, TooSlow };
  Stop stopped() const { return stopped_; }
  // Whether anything of a reply to the current request has been written.
  bool answered() const { return answered_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, std::size_t size) override;
  ssize_t write(const char* ptr, std::size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  // Milliseconds left until the deadline, 0 once passed.
  int remaining_ms() const;
  // Fills the empty buffer: the bytes received, 0 at the end, -1 on error or a limit.
  ssize_t fill();

  int socket_;
  std::chrono::milliseconds send_stall_timeout_;
  std::array<char, 16384> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t allowance_ = 0;
  Clock::time_point deadline_{};
  Stop stopped_ = Stop::None;
  bool answered_ = false;
};

}  // namespace quorvale::shell
