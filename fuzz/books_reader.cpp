// The books reader, and the round trip a save and the next load make: whatever it reads must
// write out and read back as the same books, every amount with its scale. (The account map's
// order in the file follows the hash table, so accounts are compared in list order.) A large
// file's transactions are read in pieces: on the same text, with pieces of a few bytes, that
// reader must read what the whole-text reader reads and refuse what it refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "books_in_pieces.hpp"
#include "ledger/json.hpp"
#include "test_support/text_file.hpp"

namespace {

// Everything the books hold, as text that keeps each amount's scale.
std::string exact_text(const ledger::Books& books) {
  return ledger::to_json(books.id) + books.name + '\0' + books.version + '\0' +
         ledger::to_json(ledger::accounts(books)) + ledger::to_json(books.scheduler) +
         ledger::to_json(books.transactions) + ledger::to_json(books.settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto books = ledger::from_json<ledger::Books>(text);
  test_support::TextFile file{std::string(text)};
  const auto pieces = ledger::detail::read_books_in_pieces(
      file, {.from = 0, .piece = 1 + size % 97, .window = 64 + size % 131});
  if (pieces && !(books && *pieces == *books)) std::abort();  // read differently in pieces
  if (!pieces && pieces.error() == ledger::detail::NotInPieces::Failed && books) std::abort();
  if (!books) return 0;
  const std::string saved = ledger::to_json(*books);
  const auto again = ledger::from_json<ledger::Books>(saved);
  if (!again) std::abort();               // what was written cannot be read back
  if (!(*again == *books)) std::abort();  // read back as different books
  if (exact_text(*again) != exact_text(*books)) std::abort();  // an amount lost its scale
  return 0;
}
