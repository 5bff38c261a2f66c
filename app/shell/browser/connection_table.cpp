#include "connection_table.hpp"

#include <sys/socket.h>

#include <algorithm>

namespace quorvale::shell {

ConnectionTable::ConnectionTable(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

bool ConnectionTable::admit(int socket, std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  if (closing_) return false;
  if (entries_.size() >= capacity_) {
    auto weakest =
        std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
          return a.phase != b.phase ? a.phase < b.phase : a.ticket < b.ticket;
        });
    if (weakest->phase == ConnectionPhase::RunningCommand) return false;
    // Shutting down wakes its thread, which then leaves and closes the socket itself.
    ::shutdown(weakest->socket, SHUT_RDWR);
    entries_.erase(weakest);
  }
  entries_.push_back({socket, ConnectionPhase::Idle, ticket});
  return true;
}

void ConnectionTable::set_phase(int socket, ConnectionPhase phase) {
  std::lock_guard lock(mutex_);
  for (auto& entry : entries_) {
    // Only a change restarts the wait: a connection just admitted keeps its place in the order
    // of acceptance, however late its thread comes to mark it idle.
    if (entry.socket == socket && entry.phase != phase) {
      entry.phase = phase;
      entry.ticket = take_ticket();
    }
  }
}

void ConnectionTable::leave(int socket) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [socket](const Entry& entry) { return entry.socket == socket; });
}

void ConnectionTable::close_all() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  for (const auto& entry : entries_) ::shutdown(entry.socket, SHUT_RDWR);
  entries_.clear();
}

std::size_t ConnectionTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace quorvale::shell
