// Inside the ledger: small POSIX file helpers shared by the books file and atomic writes.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace ledger::detail {

// The system's text for an errno value.
std::string system_error(int error);

// Owns a file descriptor and closes it when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  // Closes now so the caller sees the error (a full disk can surface only here).
  std::expected<void, std::string> close();

 private:
  int fd_;
};

// Writes every byte, retrying short writes and interruptions. The error is the system's text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

}  // namespace ledger::detail
