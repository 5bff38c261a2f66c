#include "books_in_pieces.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_array_cuts.hpp"
#include "json_document.hpp"

namespace ledger::detail {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// Lays out `elements` as the parser takes them, "[" elements "]" and its padding, in `buffer`,
// which keeps its size from piece to piece so its pages are touched once.
simdjson::padded_string_view as_array(std::string& buffer, std::string_view elements) {
  const std::size_t size = elements.size() + 2;
  if (buffer.size() < size + simdjson::SIMDJSON_PADDING) {
    buffer.resize(size + simdjson::SIMDJSON_PADDING);
  }
  buffer[0] = '[';
  std::memcpy(buffer.data() + 1, elements.data(), elements.size());
  buffer[size - 1] = ']';
  std::memset(buffer.data() + size, ' ', simdjson::SIMDJSON_PADDING);
  return simdjson::padded_string_view(buffer.data(), size, buffer.size());
}

// Hands the caller's text back to the system a whole page at a time as the pieces pass it.
class HandBack {
 public:
  HandBack(const char* text, std::size_t step) : from_(text), step_(step) {}

  // Nothing before `before` is read again.
  void passed(const char* before) {
    if (step_ == 0 || static_cast<std::size_t>(before - from_) < step_) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(from_) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(before) & ~(page - 1);
    if (end <= begin) return;
    // Should the system refuse, the text simply stays.
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    from_ = reinterpret_cast<const char*>(end);
    handed_back_ = true;
  }

  bool handed_back() const { return handed_back_; }

 private:
  const char* from_;
  std::size_t step_;
  bool handed_back_ = false;
};

}  // namespace

std::expected<Books, NotInPieces> read_books_in_pieces(simdjson::padded_string_view wrapped,
                                                       const PieceSizes& sizes,
                                                       std::size_t release_step) {
  const std::string_view text(wrapped.data() + 1, wrapped.size() - 2);
  // A text past what one parse may take is refused by the whole-text reader, as it always was.
  if (text.size() < sizes.from || wrapped.size() > simdjson::SIMDJSON_MAXSIZE_BYTES) {
    return std::unexpected(NotInPieces::Unsuited);
  }
  const auto open = find_member_array(text, "transactions");
  if (!open) return std::unexpected(NotInPieces::Unsuited);

  // The books around the transactions, with an empty array in their place, read at the end by
  // the whole-text reader. What comes before them is kept now: it is handed back as it passes.
  std::string rest = "[";
  rest.append(text.substr(0, *open + 1));

  HandBack hand_back(text.data(), release_step);
  const auto failed = [&hand_back] {
    return std::unexpected(hand_back.handed_back() ? NotInPieces::FailedHandedBack
                                                   : NotInPieces::Failed);
  };

  std::vector<Transaction> transactions;
  transactions.reserve((text.size() - *open) / kTransactionBytesAtLeast);
  simdjson::ondemand::parser parser;
  std::string buffer;
  ArrayCuts cuts(text, *open);
  std::size_t start = *open + 1;
  for (bool first = true;; first = false) {
    const auto cut = cuts.next(start + sizes.piece);
    if (!cut) return failed();
    const std::string_view elements = text.substr(start, cut->at - start);
    if (elements.find_first_not_of(kBlanks) == std::string_view::npos) {
      // Nothing between the brackets is an empty array; nothing before a comma is no JSON.
      if (!first || !cut->closes) return failed();
    } else if (!read_transaction_piece(parser, as_array(buffer, elements), transactions)) {
      return failed();
    }
    if (cut->closes) {
      start = cut->at;
      break;
    }
    start = cut->at + 1;
    hand_back.passed(text.data() + start);
  }

  rest.append(text.substr(start));  // from the array's ']'
  rest += ']';
  const std::size_t rest_size = rest.size();
  rest.append(simdjson::SIMDJSON_PADDING, ' ');
  auto books = parse_books(simdjson::padded_string_view(rest.data(), rest_size, rest.size()));
  if (!books) return failed();
  books->transactions = std::move(transactions);
  return std::move(*books);
}

}  // namespace ledger::detail
