// The statement reader over any text, with the date pattern taken from the input's first line
// (so patterns are explored too); a read statement must give one one-entry transaction per row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "statements/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view pattern = "%d/%m/%Y";
  if (const auto line_end = text.find('\n'); line_end != std::string_view::npos && line_end < 32) {
    pattern = text.substr(0, line_end);
    text.remove_prefix(line_end + 1);
  }
  ledger::Account account;
  account.account_type =
      size % 2 == 0 ? ledger::AccountType::Asset : ledger::AccountType::Liability;
  const auto transactions = quorvale::read_statement(text, account, pattern);
  if (!transactions) return 0;
  for (const ledger::Transaction& t : *transactions) {
    if (t.entries.size() != 1 || t.entries[0].amount.is_negative()) std::abort();
  }
  return 0;
}
