// The browser bridge's connections and what each is doing, so that when every place is taken a
// newcomer cuts an idle or dawdling connection instead of waiting behind it. Every client of a
// loopback server has the same address, so a cap per address would be this one cap; what keeps
// the page reachable is that a connection without the token can always be cut.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quorvale::shell {

// What a connection is doing, in the order in which it gives way to a newcomer: waiting for a
// request, then still sending one (or refused and being closed), then fetching a page file. A
// command, which only the page with the token sends, is never cut.
enum class ConnectionPhase { Idle, Receiving, ServingFile, RunningCommand };

class ConnectionTable {
 public:
  explicit ConnectionTable(std::size_t capacity);

  // Numbers events in order: a connection's ticket is taken when it is accepted, and again at
  // each change of phase, so lower tickets have waited longer, whatever order threads run in
  // (a newcomer's thread may start after the threads of connections accepted behind it).
  std::uint64_t take_ticket() { return next_ticket_++; }
  // Takes a place for the socket, accepted with `ticket`, as Idle; when all are taken, cuts the
  // connection that gives way most easily (the lowest phase, then the lowest ticket). False
  // when every place runs a command or the table is closing: the caller then
  // closes the socket without reading from it.
  bool admit(int socket, std::uint64_t ticket);
  void set_phase(int socket, ConnectionPhase phase);
  // Gives up the socket's place; only afterwards may its owner close it, so a cut never reaches
  // a descriptor number that has been reused.
  void leave(int socket);
  // Cuts every connection and admits no more: the server is stopping.
  void close_all();
  std::size_t size() const;

 private:
  struct Entry {
    int socket;
    ConnectionPhase phase;
    std::uint64_t ticket;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::size_t capacity_;
  bool closing_ = false;
  std::atomic<std::uint64_t> next_ticket_{0};
};

}  // namespace quorvale::shell
