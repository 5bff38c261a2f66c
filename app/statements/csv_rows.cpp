/*
 * Splits text into rows of fields in one forward pass, copying only quoted fields whose characters
 * are not contiguous in the text. next() walks a row, scanning unquoted fields itself and leaving
 * quoted ones to read_field(), which records each result as an offset and a length. Once the row
 * has ended, those offsets become views. Both advance the same pos_, while line numbers are
 * counted separately and only on request.
 */
#include "statements/csv_rows.hpp"

#include <cstring>

namespace quorvale {

CsvRows::CsvRows(std::string_view text, char separator) : text_(text), separator_(separator) {
  ends_field_[static_cast<unsigned char>(separator)] = true;
  ends_field_['\r'] = ends_field_['\n'] = true;
}

// Each path out pushes exactly one span and leaves pos_ on the character that ended the field, or
// at the end of the text; next() relies on both.
void CsvRows::read_field() {
  const std::size_t end = text_.size();
  if (pos_ < end && text_[pos_] == '"') {
    const std::size_t opening = pos_;
    ++pos_;
    const std::size_t start = pos_;
    std::size_t scratch_start = 0;
    bool copied = false;  // true once the field needed unescaping into scratch_
    std::size_t segment = start;
    for (;;) {
      const void* hit = std::memchr(text_.data() + pos_, '"', end - pos_);
      if (hit == nullptr) {  // no closing quote: the field runs to the end of the text
        pos_ = end;
        break;
      }
      const std::size_t quote =
          static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data());
      if (quote + 1 < end && text_[quote + 1] == '"') {  // a doubled quote stands for one
        if (!copied) {
          copied = true;
          scratch_start = scratch_.size();
        }
        // The append includes the first quote of the pair, and the next segment starts after the
        // second: "a""b" adds a" here and b at the closing quote, giving a"b.
        scratch_.append(text_.data() + segment, quote + 1 - segment);
        pos_ = quote + 2;
        segment = pos_;
        continue;
      }
      pos_ = quote + 1;
      if (pos_ < end && !ends_field(text_[pos_])) {
        // Text after the closing quote belongs to the same field.
        if (!copied) {
          copied = true;
          scratch_start = scratch_.size();
        }
        scratch_.append(text_.data() + segment, quote - segment);
        const std::size_t rest = pos_;
        while (pos_ < end && !ends_field(text_[pos_])) ++pos_;
        // Quotes have no special meaning in this tail: "ab"c"d becomes abc"d.
        scratch_.append(text_.data() + rest, pos_ - rest);
        spans_.push_back({true, scratch_start, scratch_.size() - scratch_start});
        return;
      }
      if (copied) {
        scratch_.append(text_.data() + segment, quote - segment);
        spans_.push_back({true, scratch_start, scratch_.size() - scratch_start});
      } else {
        spans_.push_back({false, start, quote - start});
      }
      return;
    }
    // Unterminated quoted field.
    unclosed_at_ = opening;
    if (copied) {
      scratch_.append(text_.data() + segment, end - segment);
      spans_.push_back({true, scratch_start, scratch_.size() - scratch_start});
    } else {
      spans_.push_back({false, start, end - start});
    }
    return;
  }
  const std::size_t start = pos_;
  while (pos_ < end && !ends_field(text_[pos_])) ++pos_;
  spans_.push_back({false, start, pos_ - start});
}

bool CsvRows::next(std::vector<std::string_view>& fields) {
  const std::size_t end = text_.size();
  while (pos_ < end && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;  // empty lines
  if (pos_ >= end) return false;
  // Set after the empty lines are passed, so that line() names the line the row itself starts on.
  row_start_ = pos_;
  ++record_;
  unclosed_at_ = kNone;
  spans_.clear();
  scratch_.clear();
  fields.clear();
  for (;;) {
    if (pos_ < end && text_[pos_] == '"') {
      read_field();
      fields.emplace_back();  // filled in below, once scratch_ has stopped moving
    } else {
      // The usual field: unquoted, taken straight from the text.
      const char* const start = text_.data() + pos_;
      const char* const stop = text_.data() + end;
      const char* at = start;
      while (at < stop && !ends_field(*at)) ++at;
      pos_ += static_cast<std::size_t>(at - start);
      fields.emplace_back(start, static_cast<std::size_t>(at - start));
    }
    if (pos_ < end && text_[pos_] == separator_) {
      // Going round again even at the end of the text gives a trailing separator its empty last
      // field: "a," has two fields.
      ++pos_;
      continue;
    }
    // The row ends here: LF, CR or CRLF, or the end of the text.
    if (pos_ < end && text_[pos_] == '\r') ++pos_;
    if (pos_ < end && text_[pos_] == '\n') ++pos_;
    break;
  }
  if (!spans_.empty()) {
    std::size_t quoted = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // A null data pointer marks a quoted field still waiting for its span. An empty unquoted
      // field points into the text, so it is not mistaken for one. Spans were pushed in field
      // order, hence the single counter.
      if (fields[i].data() != nullptr) continue;
      const Span& span = spans_[quoted++];
      fields[i] = span.in_scratch ? std::string_view(scratch_).substr(span.begin, span.size)
                                  : text_.substr(span.begin, span.size);
    }
  }
  return true;
}

std::uint64_t CsvRows::line() { return line_at(row_start_); }

std::uint64_t CsvRows::unclosed_quote_line() {
  return unclosed_at_ == kNone ? line() : line_at(unclosed_at_);
}

std::uint64_t CsvRows::line_at(std::size_t position) {
  if (position < counted_to_) {  // asked out of order: count again from the start
    counted_to_ = 0;
    lines_before_ = 0;
  }
  for (; counted_to_ < position; ++counted_to_) {
    const char c = text_[counted_to_];
    // A CRLF pair counts once, at its LF; a CR counts by itself only when no LF follows.
    if (c == '\n') {
      ++lines_before_;
    } else if (c == '\r' && (counted_to_ + 1 >= text_.size() || text_[counted_to_ + 1] != '\n')) {
      ++lines_before_;
    }
  }
  return lines_before_ + 1;
}

}  // namespace quorvale
