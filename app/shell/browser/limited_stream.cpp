/*
 * Moves bytes between httplib and one socket, turning a spent limit into a failed call. A request
 * begins with start_request, which sets its allowance and deadline; read then hands out buffered
 * bytes against that allowance and calls fill once the buffer is empty. The buffer outlives a
 * request, so bytes that arrived early wait there for the next one.
 */
#include "limited_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvale::shell {
namespace {

// poll with the timeout in milliseconds, retried after signals.
int wait_for(int socket, short events, int timeout_ms) {
  pollfd fd{socket, events, 0};
  for (;;) {
    const int ready = ::poll(&fd, 1, timeout_ms);
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

LimitedStream::LimitedStream(int socket, std::chrono::milliseconds send_stall_timeout)
    : socket_(socket), send_stall_timeout_(send_stall_timeout) {}

bool LimitedStream::wait_for_request(std::chrono::milliseconds idle) {
  if (begin_ != end_) return true;  // the client sent its next request right behind the last
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(idle.count(), 0, 1 << 30);
  return wait_for(socket_, POLLIN, static_cast<int>(ms)) > 0;
}

void LimitedStream::start_request(std::size_t head_bytes, Clock::time_point deadline) {
  allowance_ = head_bytes;
  deadline_ = deadline;
  stopped_ = Stop::None;
  answered_ = false;
}

// Replaces what is left of the head's allowance rather than adding to it: after a 500-byte head
// under a 65536 limit, allow(1000) leaves 1000.
void LimitedStream::allow(std::size_t bytes) { allowance_ = bytes; }

int LimitedStream::remaining_ms() const {
  // Rounding up keeps the last 0.4 ms as a 1 ms wait instead of an early timeout; the clamp
  // matters because poll takes a negative timeout as "wait forever".
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 1 << 30));
}

ssize_t LimitedStream::fill() {
  begin_ = end_ = 0;
  for (;;) {
    const int ready = wait_for(socket_, POLLIN, remaining_ms());
    if (ready == 0) {
      stopped_ = Stop::TooSlow;
      return -1;
    }
    if (ready < 0) return -1;
    // Readiness from poll is no promise of data, so the receive must not block; if nothing is
    // there, the loop waits again on the time still left.
    const ssize_t got = ::recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (got >= 0) {
      end_ = static_cast<std::size_t>(got);
      return got;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
  }
}

bool LimitedStream::is_readable() const {
  return begin_ != end_ || (allowance_ > 0 && wait_for(socket_, POLLIN, remaining_ms()) > 0);
}

bool LimitedStream::is_writable() const {
  return wait_for(socket_, POLLOUT, static_cast<int>(send_stall_timeout_.count())) > 0;
}

ssize_t LimitedStream::read(char* ptr, std::size_t size) {
  if (size == 0) return 0;
  // A request that uses its allowance exactly succeeds; only asking for a byte beyond it counts as
  // too large.
  if (allowance_ == 0) {
    stopped_ = Stop::TooLarge;
    return -1;
  }
  if (begin_ == end_) {
    const ssize_t got = fill();
    if (got <= 0) return got;
  }
  // With 300 bytes buffered, 100 allowed and 4096 asked for, this gives 100 and keeps 200
  // buffered.
  const std::size_t n = std::min({size, end_ - begin_, allowance_});
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  allowance_ -= n;
  return static_cast<ssize_t>(n);
}

ssize_t LimitedStream::write(const char* ptr, std::size_t size) {
  answered_ = true;
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL makes a closed peer an error here rather than a SIGPIPE, which by default ends
    // the process.
    const ssize_t n = ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Each wait gets the full stall timeout afresh, so a slow client that keeps reading is not cut
    // off.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && is_writable()) continue;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

void LimitedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    address_of(address, ip, port);
}

void LimitedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    address_of(address, ip, port);
}

}  // namespace quorvale::shell
