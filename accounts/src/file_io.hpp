// Inside the ledger: small POSIX file helpers shared by the books file and atomic writes.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace ledger::detail {

// Writes every byte, retrying short writes and interruptions. The error is the system's text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

}  // namespace ledger::detail
