/*
 * Copies each row out of the tokenizer into strings of its own, together with its starting line
 * number and that line's raw text. The reader supplies the number and LineFinder looks it up, so
 * both must count CR, LF and CRLF as one break each.
 */
#include "statements/csv_table.hpp"

#include "statements/csv_rows.hpp"

namespace quorvale::statements {

namespace {

// The text of one line, found from a known line's start onwards.
class LineFinder {
 public:
  explicit LineFinder(std::string_view text) : text_(text) {}

  // Continues from the last line found, so rising requests scan the text once overall; a lower
  // number starts again from the top.
  std::string_view line(std::size_t number) {
    if (number < line_) {
      line_ = 1;
      start_ = 0;
    }
    while (line_ < number && start_ < text_.size()) {
      const std::size_t end = text_.find_first_of("\r\n", start_);
      if (end == std::string_view::npos) {
        start_ = text_.size();
        break;
      }
      start_ =
          end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
      ++line_;
    }
    const std::size_t end = text_.find_first_of("\r\n", start_);
    return text_.substr(start_,
                        end == std::string_view::npos ? std::string_view::npos : end - start_);
  }

 private:
  std::string_view text_;
  std::size_t line_ = 1;
  std::size_t start_ = 0;
};

}  // namespace

std::vector<CsvRow> split_rows(std::string_view text, char separator) {
  std::vector<CsvRow> rows;
  CsvRows reader(text, separator);
  LineFinder lines(text);
  std::vector<std::string_view> fields;
  while (reader.next(fields)) {
    CsvRow& row = rows.emplace_back();
    row.line = reader.line();
    // The copy is needed because the views last only until the next call of next().
    row.fields.assign(fields.begin(), fields.end());
    row.text = lines.line(row.line);
    row.unclosed_quote = reader.unclosed_quote();
  }
  return rows;
}

}  // namespace quorvale::statements
