// Large answers written in pieces: the records go through a JsonWriter whose buffer is handed
// to the sink each time it passes a piece's size, at a record boundary, so only one piece is
// ever held (the bytes are those of ledger::to_json of the same records).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_result.hpp"
#include "ledger/json.hpp"

namespace quorvale {

inline constexpr std::size_t kAnswerPiece = 256 * 1024;

template <class T>
Answer streamed_json(std::vector<T> records) {
  return Answer::written_by([records = std::move(records)](const AnswerSink& sink) mutable {
    std::string buffer;
    buffer.reserve(kAnswerPiece + kAnswerPiece / 4);
    ledger::JsonWriter w(
        buffer,
        [&sink](std::string& piece) {
          sink(piece);
          piece.clear();
        },
        kAnswerPiece);
    w.begin_array();
    for (const T& record : records) {
      ledger::write_json(w, record);
      w.checkpoint();
    }
    w.end_array();
    sink(buffer);
    // What was written is no longer needed; the memory goes back before the answer is dropped.
    std::vector<T>().swap(records);
  });
}

}  // namespace quorvale
