#include "guarded_server.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "limited_stream.hpp"

namespace quorvale::shell {
namespace {

// The ticket of the connection this thread serves, taken in the order connections were accepted.
thread_local std::uint64_t t_ticket = 0;

// One thread per connection, up to a bound that only a flood reaches: the connections past the
// table's capacity have been cut or refused and end within moments, so the accepting thread
// waits for one of them rather than turn a newcomer away unheard.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  ConnectionThreads(std::size_t max_threads, ConnectionTable& table)
      : max_threads_(max_threads), table_(table) {}

  void enqueue(std::function<void()> fn) override {
    const std::uint64_t ticket = table_.take_ticket();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return running_ < max_threads_; });
    ++running_;
    std::thread([this, ticket, fn = std::move(fn)] {
      t_ticket = ticket;
      fn();
      std::lock_guard done(mutex_);
      --running_;
      changed_.notify_all();
    }).detach();
  }

  void shutdown() override {
    table_.close_all();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::size_t max_threads_;
  ConnectionTable& table_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t running_ = 0;
};

// Chunk sizes and their line ends around a chunked body of the allowed size.
constexpr std::size_t kChunkFraming = std::size_t{64} << 10;

ConnectionPhase phase_of(Admission admission) {
  switch (admission) {
    case Admission::PageFile: return ConnectionPhase::ServingFile;
    case Admission::Command: return ConnectionPhase::RunningCommand;
    case Admission::Refused: break;
  }
  return ConnectionPhase::Receiving;
}

// Answers a request cut short by a limit before httplib could answer it.
void answer_cut_request(int sock, const LimitedStream& stream) {
  const char* answer =
      stream.stopped() == LimitedStream::Stop::TooSlow
          ? "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"
          : "HTTP/1.1 414 URI Too Long\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  const std::string_view text(answer);
  (void)::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Answers a connection that finds every place taken by a running command.
void answer_busy(int sock) {
  const std::string_view text(
      "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 64\r\n\r\n"
      "Busy, try again: Quorvale is running as many commands as it can.");
  (void)::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Closes after reading for a moment what the client still sends (a refused body), so that it
// receives the answer rather than a reset.
void close_lingering(int sock) {
  ::shutdown(sock, SHUT_WR);
  constexpr std::size_t kMostBytes = std::size_t{1} << 20;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  char sink[16384];
  for (std::size_t drained = 0; drained < kMostBytes;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd fd{sock, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t got = ::recv(sock, sink, sizeof sink, MSG_DONTWAIT);
    if (got <= 0) break;
    drained += static_cast<std::size_t>(got);
  }
}

}  // namespace

GuardedServer::GuardedServer(ServeLimits limits, Screen screen)
    : limits_(limits), screen_(std::move(screen)), table_(limits.max_connections) {
  new_task_queue = [this] {
    return new ConnectionThreads(2 * limits_.max_connections + 8, table_);
  };
}

int GuardedServer::bind_loopback(int port) {
  int bound = port;
  if (port == 0) {
    bound = bind_to_any_port("127.0.0.1");
  } else if (!bind_to_port("127.0.0.1", port)) {
    bound = -1;
  }
  // httplib listens with a backlog of 5: a burst of connections would have the page's own
  // wait for the system to retry it. Listening again only sets the longer backlog.
  if (bound >= 0) ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  if (!table_.admit(sock, t_ticket)) {
    // Every place runs a command (or the server is stopping): the client is told so and may
    // try again, instead of meeting a reset.
    answer_busy(sock);
    close_lingering(sock);
    ::close(sock);
    return false;
  }
  LimitedStream stream(sock, limits_.send_stall_timeout);
  bool keep_open = true;
  bool input_left = false;  // the client may still be sending what we will not read
  while (keep_open && svr_sock_ != INVALID_SOCKET) {
    table_.set_phase(sock, ConnectionPhase::Idle);
    if (!stream.wait_for_request(limits_.idle_timeout)) break;
    table_.set_phase(sock, ConnectionPhase::Receiving);
    stream.start_request(limits_.max_head_bytes,
                         LimitedStream::Clock::now() + limits_.receive_timeout);

    std::optional<Admission> admission;  // none while the head is unread or malformed
    bool client_closes = false;
    const bool done = process_request(stream, false, client_closes, [&](httplib::Request& req) {
      // The page's files are small: a Range is answered with the whole file, never with
      // parts (overlapping parts made a reply of gigabytes from a request of kilobytes).
      req.ranges.clear();
      admission = screen_(req);
      table_.set_phase(sock, phase_of(*admission));
      stream.allow(*admission == Admission::Refused ? 0 : limits_.max_body_bytes + kChunkFraming);
    });
    if (!done && stream.stopped() != LimitedStream::Stop::None && !stream.answered())
      answer_cut_request(sock, stream);
    // Anything but a whole request let through may leave unread bytes behind: close then.
    const bool whole = done && admission && *admission != Admission::Refused &&
                       stream.stopped() == LimitedStream::Stop::None;
    input_left = !whole;
    keep_open = whole && !client_closes;
  }
  table_.set_phase(sock, ConnectionPhase::Receiving);  // a lingering close gives way like a dawdler
  if (input_left) close_lingering(sock);
  table_.leave(sock);
  ::close(sock);
  return true;
}

}  // namespace quorvale::shell
