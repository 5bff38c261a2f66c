#include "books_in_pieces.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_text.hpp"
#include "json_array_cuts.hpp"
#include "json_document.hpp"

namespace ledger::detail {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// Before the transactions come the accounts and schedules: a books file whose transactions
// start later than this is read whole.
constexpr std::size_t kBeforeTransactionsAtMost = std::size_t{64} << 20;

// The file's bytes from an offset on, read into one buffer that keeps its pages from window to
// window, with the parser's padding after them.
class FileWindow {
 public:
  FileWindow(files::ReadableFile& file, std::size_t size, std::size_t capacity)
      : file_(file), size_(size), buffer_(capacity + simdjson::SIMDJSON_PADDING, ' ') {}

  TextWindow view() const {
    return {std::string_view(buffer_.data(), held_), at_, at_ + held_ == size_};
  }
  char* at(std::size_t offset) { return buffer_.data() + (offset - at_); }
  // Bytes from `offset` to the buffer's end, padding included.
  std::size_t room_from(std::size_t offset) const { return buffer_.size() - (offset - at_); }

  // Drops what comes before `keep_from` and reads on (into a larger buffer when nothing could
  // be dropped); false when the file ends first or cannot be read.
  bool read_on(std::size_t keep_from) {
    const std::size_t dropped = keep_from - at_;
    std::memmove(buffer_.data(), buffer_.data() + dropped, held_ - dropped);
    at_ = keep_from;
    held_ -= dropped;
    const std::size_t capacity = buffer_.size() - simdjson::SIMDJSON_PADDING;
    if (held_ == capacity) buffer_.resize(2 * capacity + simdjson::SIMDJSON_PADDING, ' ');
    const std::size_t wanted =
        std::min(buffer_.size() - simdjson::SIMDJSON_PADDING - held_, size_ - (at_ + held_));
    if (wanted == 0) return false;
    const auto got = files::read_up_to(file_, at_ + held_, {buffer_.data() + held_, wanted});
    if (!got || *got != wanted) return false;  // a file cut short has changed
    held_ += wanted;
    return true;
  }

 private:
  files::ReadableFile& file_;
  std::size_t size_;
  std::string buffer_;
  std::size_t at_ = 0;    // the file offset of the buffer's first byte
  std::size_t held_ = 0;  // bytes of the file held
};

// The books around the transactions, with an empty array in their place, read by the whole-text
// reader; `rest` holds "[" and the text up to the array's '[', then the text from its ']' on.
std::expected<Books, NotInPieces> read_rest(std::string& rest,
                                            std::vector<Transaction>&& transactions) {
  rest += ']';
  const std::size_t size = rest.size();
  rest.append(simdjson::SIMDJSON_PADDING, ' ');
  auto books = parse_books(simdjson::padded_string_view(rest.data(), size, rest.size()));
  if (!books) return std::unexpected(NotInPieces::Failed);
  books->transactions = std::move(transactions);
  return std::move(*books);
}

}  // namespace

std::expected<Books, NotInPieces> read_books_in_pieces(files::ReadableFile& file,
                                                       const PieceSizes& sizes, LoadKeeps keeps) {
  const auto size = static_cast<std::size_t>(file.opened().size);
  // A text past what one parse may take is refused by the whole-text reader, as it always was.
  if (size == 0 || size < sizes.from || size + 2 > simdjson::SIMDJSON_MAXSIZE_BYTES) {
    return std::unexpected(NotInPieces::Unsuited);
  }
  FileWindow window(file, size, std::max(sizes.window, sizes.piece + 1));
  if (!window.read_on(0)) return std::unexpected(NotInPieces::Failed);
  std::optional<std::size_t> open;
  while (!(open = find_member_array(window.view().bytes, "transactions"))) {
    if (window.view().ends_text || window.view().bytes.size() >= kBeforeTransactionsAtMost) {
      return std::unexpected(NotInPieces::Unsuited);
    }
    if (!window.read_on(0)) return std::unexpected(NotInPieces::Failed);
  }
  std::string rest = "[";
  rest.append(window.view().bytes.substr(0, *open + 1));

  std::vector<Transaction> transactions;
  if (keeps.transactions) transactions.reserve((size - *open) / kTransactionBytesAtLeast);
  simdjson::ondemand::parser parser;
  ArrayCuts cuts(*open);
  std::size_t start = *open + 1;  // of the piece's first element
  for (bool first = true;; first = false) {
    std::optional<ArrayCuts::Cut> cut;
    while (!(cut = cuts.next(window.view(), start + sizes.piece))) {
      // The byte before the piece is kept: the piece is parsed where it lies, between brackets.
      if (window.view().ends_text || !window.read_on(start - 1)) {
        return std::unexpected(NotInPieces::Failed);
      }
    }
    const std::size_t length = cut->at - start;
    if (std::string_view(window.at(start), length).find_first_not_of(kBlanks) ==
        std::string_view::npos) {
      // Nothing between the brackets is an empty array; nothing before a comma is no JSON.
      if (!first || !cut->closes) return std::unexpected(NotInPieces::Failed);
    } else {
      // The ',' or '[' before the piece and the ',' or ']' after it become its brackets; the
      // cuts have passed both.
      char* piece = window.at(start - 1);
      piece[0] = '[';
      piece[length + 1] = ']';
      const simdjson::padded_string_view text(piece, length + 2, window.room_from(start - 1));
      if (!read_transaction_piece(parser, text, transactions)) {
        return std::unexpected(NotInPieces::Failed);
      }
      // The next piece is read into the same records' room, which stays warm.
      if (!keeps.transactions) transactions.clear();
    }
    if (cut->closes) {
      start = cut->at;
      break;
    }
    start = cut->at + 1;
  }

  const TextWindow held = window.view();
  rest.append(held.bytes.substr(start - held.at));  // from the array's ']'
  const std::size_t read_from = held.at + held.bytes.size();
  const std::size_t rest_at = rest.size();
  rest.resize(rest_at + (size - read_from));
  const auto got = files::read_up_to(file, read_from, {rest.data() + rest_at, size - read_from});
  if (!got || *got != size - read_from) return std::unexpected(NotInPieces::Failed);
  if (!check_unchanged(file)) return std::unexpected(NotInPieces::Failed);
  return read_rest(rest, std::move(transactions));
}

}  // namespace ledger::detail
