#include "statements/text_encoding.hpp"

#include <iconv.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "ledger/records.hpp"

namespace quorvale::statements {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view without_byte_order_mark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

std::size_t line_of(std::string_view bytes, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The name iconv knows each encoding by.
const char* iconv_name(ledger::TextEncoding encoding) {
  switch (encoding) {
    case ledger::TextEncoding::Utf8: return "UTF-8";
    case ledger::TextEncoding::Windows1252: return "CP1252";
    case ledger::TextEncoding::Latin1: return "ISO-8859-1";
    case ledger::TextEncoding::Windows1250: return "CP1250";
  }
  return "UTF-8";
}

// Bytes that are letters of Czech, Polish, Slovak or Hungarian in windows-1250 but rare
// symbols or unassigned in windows-1252: ť Ť ź Ź ą Ą ł ľ Ľ ś Ś ő ű Ő Ű.
constexpr std::array<unsigned char, 15> kCentralEuropeanLetters = {
    0x9D, 0x8D, 0x9F, 0x8F, 0xB9, 0xA5, 0xB3, 0xBE, 0xBC, 0x9C, 0x8C, 0xF5, 0xFB, 0xD5, 0xDB};

}  // namespace

ledger::TextEncoding detect_encoding(std::string_view bytes) {
  const std::string_view text = without_byte_order_mark(bytes);
  if (simdjson::validate_utf8(text.data(), text.size())) return ledger::TextEncoding::Utf8;
  std::size_t central = 0;
  bool e_caron = false, r_caron = false;  // ě and ř: Czech, where 1252 has ì and ø
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::ranges::find(kCentralEuropeanLetters, byte) != kCentralEuropeanLetters.end()) {
      ++central;
    }
    e_caron = e_caron || byte == 0xEC;
    r_caron = r_caron || byte == 0xF8;
  }
  if (central > 0 || (e_caron && r_caron)) return ledger::TextEncoding::Windows1250;
  return ledger::TextEncoding::Windows1252;
}

std::expected<std::string, std::string> to_utf8(std::string_view bytes,
                                                ledger::TextEncoding encoding) {
  if (encoding == ledger::TextEncoding::Utf8) {
    const std::string_view text = without_byte_order_mark(bytes);
    if (simdjson::validate_utf8(text.data(), text.size())) return std::string(text);
    // Find the first line that fails, so the user sees where.
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      if (!simdjson::validate_utf8(text.data() + start, end - start)) break;
      start = end + 1;
    }
    return std::unexpected("The statement is not valid UTF-8 text (line " +
                           std::to_string(line_of(text, std::min(start, text.size()))) +
                           "); choose its encoding");
  }
  iconv_t converter = iconv_open("UTF-8", iconv_name(encoding));
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::unexpected(std::string("Unable to convert from ") +
                           std::string(ledger::name_of(encoding)));
  }
  std::string out(bytes.size() * 3, '\0');     // a single byte never takes more than three in UTF-8
  char* in = const_cast<char*>(bytes.data());  // iconv's interface; it does not write there
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(converter, &in, &in_left, &to, &out_left);
  const int error = errno;
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) {
    const std::size_t offset = bytes.size() - in_left;
    if (error == EILSEQ || error == EINVAL) {
      std::array<char, 8> hex{};
      std::snprintf(hex.data(), hex.size(), "0x%02X", static_cast<unsigned char>(bytes[offset]));
      return std::unexpected("Byte " + std::string(hex.data()) + " on line " +
                             std::to_string(line_of(bytes, offset)) + " is not a " +
                             std::string(ledger::name_of(encoding)) +
                             " character; choose another encoding");
    }
    return std::unexpected(std::string("Unable to convert from ") +
                           std::string(ledger::name_of(encoding)));
  }
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace quorvale::statements
