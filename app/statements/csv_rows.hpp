// A small CSV tokenizer over text already in memory: fields separated by a comma (or another
// separator given), optionally in double quotes (a doubled quote inside is one quote;
// separators and line breaks may be inside),
// rows ended by LF, CR or CRLF, fields taken exactly as written. Empty lines are passed over.
// A quoted field that is never closed runs to the end of the text; the row says so, so the
// reader can refuse it rather than take the rest of the file as one field.
// Fields point into the text, or into the reader's scratch space for fields that had to be
// unescaped; they stay valid until the next call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

class CsvRows {
 public:
  explicit CsvRows(std::string_view text, char separator = ',');

  // Reads the next row into `fields`; false when the text is exhausted.
  bool next(std::vector<std::string_view>& fields);

  std::uint64_t record() const { return record_; }  // 1 for the first row read
  std::uint64_t line();                             // line on which the last row started
  // Whether the last row ended inside a quoted field that was never closed, and the line on
  // which that field's opening quote stands.
  bool unclosed_quote() const { return unclosed_at_ != kNone; }
  std::uint64_t unclosed_quote_line();

 private:
  struct Span {
    bool in_scratch;
    std::size_t begin;
    std::size_t size;
  };
  void read_field();
  std::uint64_t line_at(std::size_t position);  // counted on from the last position asked

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  bool ends_field(char c) const { return ends_field_[static_cast<unsigned char>(c)]; }

  std::string_view text_;
  char separator_;
  std::array<bool, 256> ends_field_{};  // the separator and line breaks
  std::size_t pos_ = 0;
  std::size_t row_start_ = 0;
  std::uint64_t record_ = 0;
  std::size_t counted_to_ = 0;  // lines are counted lazily, only when asked
  std::uint64_t lines_before_ = 0;
  std::size_t unclosed_at_ = kNone;  // the opening quote of an unclosed field in the last row
  std::vector<Span> spans_;
  std::string scratch_;
};

}  // namespace quorvale
