// A statement file's bytes as UTF-8 text. Banks export UTF-8 (often with a byte-order mark)
// or a single-byte Windows or ISO encoding; the latter are converted with the C library's
// iconv, and the user may name another encoding when the guess is wrong.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ledger/statement_mapping.hpp"

namespace quorvale::statements {

// UTF-8 when the bytes are valid UTF-8; otherwise windows-1250 when they carry letters only
// Central European text uses there, else windows-1252 (which shows ISO-8859-1 text the same).
ledger::TextEncoding detect_encoding(std::string_view bytes);

// The bytes as UTF-8 without a byte-order mark, or why they cannot be:
//   "The statement is not valid UTF-8 text (line 3); choose its encoding"
//   "Byte 0x81 on line 2 is not a windows-1252 character; choose another encoding"
std::expected<std::string, std::string> to_utf8(std::string_view bytes,
                                                ledger::TextEncoding encoding);

}  // namespace quorvale::statements
