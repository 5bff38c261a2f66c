/*
 * Guesses the field separator by splitting the start of the text with each candidate and comparing
 * how evenly the rows come out. consistency scores one candidate, and detect_separator keeps the
 * best score.
 */
#include "statements/separators.hpp"

#include <array>
#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

#include "statements/csv_rows.hpp"

namespace quorvale::statements {

namespace {

constexpr std::size_t kRowsLookedAt = 50;  // enough to see past title lines and a footer

struct Consistency {
  std::size_t rows = 0;    // rows split into the most common number of fields
  std::size_t fields = 0;  // that number
};

Consistency consistency(std::string_view text, char separator) {
  CsvRows rows(text, separator);
  std::vector<std::string_view> fields;
  std::map<std::size_t, std::size_t> rows_by_count;
  for (std::size_t i = 0; i < kRowsLookedAt && rows.next(fields); ++i) {
    // Rows of one field show no separator, so a candidate that never splits scores zero.
    if (fields.size() >= 2) ++rows_by_count[fields.size()];
  }
  Consistency best;
  for (const auto& [count, rows_with_it] : rows_by_count) {
    // With 12 rows of 3 fields and 12 of 5, the result is 12 rows of 5.
    if (rows_with_it > best.rows || (rows_with_it == best.rows && count > best.fields)) {
      best = {rows_with_it, count};
    }
  }
  return best;
}

}  // namespace

char detect_separator(std::string_view text) {
  char chosen = ',';
  Consistency best;
  for (const char candidate : std::array{',', ';', '\t', '|'}) {
    const Consistency found = consistency(text, candidate);
    // A full tie keeps the earlier candidate, so the comma goes first as the preferred one.
    if (found.rows > best.rows || (found.rows == best.rows && found.fields > best.fields)) {
      best = found;
      chosen = candidate;
    }
  }
  return chosen;
}

}  // namespace quorvale::statements
