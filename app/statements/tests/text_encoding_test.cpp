// Statement bytes to UTF-8: byte-order marks, single-byte encodings through iconv, and the
// message when the bytes are not in the encoding named.
#include "statements/text_encoding.hpp"

#include <gtest/gtest.h>

namespace quorvale::statements {
namespace {

using ledger::TextEncoding;

// Checks the guess of a statement's encoding, the conversion to UTF-8, and the messages for bytes
// that do not belong to the encoding named. Detection and conversion are separate steps: the
// conversion tests name the encoding themselves, so they do not depend on the guess.
TEST(TextEncodingTest, DetectsTheEncodingFromTheBytes) {
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"plain ASCII", "Date,Amount\n", TextEncoding::Utf8},
      {"UTF-8", "Caf\xC3\xA9,1\n", TextEncoding::Utf8},
      {"UTF-8 with BOM",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9,1\n",
       TextEncoding::Utf8},
      {"Latin-1 French",
       "Libell\xE9;D\xE9"
       "bit\nCaf\xE9;3,40\n",
       TextEncoding::Windows1252},
      {"windows-1252 euro", "Betrag;\x80\n", TextEncoding::Windows1252},
      {"windows-1250 Polish",
       "Tytu\xB3;Kwota\nZap\xB3"
       "ata;1\n",
       TextEncoding::Windows1250},
      {"windows-1250 Czech",
       "P\xF8\xEDjem;\xE8\xE1stka\nM\xECs\xED"
       "c;1\n",
       TextEncoding::Windows1250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One listed letter such as 0xB3 is enough for windows-1250. The Czech sample has none of
    // those and is recognised because 0xEC and 0xF8 both occur; the French one has only 0xE9 and
    // falls through to windows-1252.
    EXPECT_EQ(detect_encoding(c.bytes), c.encoding);
  }
}

TEST(TextEncodingTest, ConvertsToUtf8WithoutTheByteOrderMark) {
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string text;
  } cases[] = {
      {"BOM dropped",
       "\xEF\xBB\xBF"
       "Date",
       TextEncoding::Utf8, "Date"},
      {"Latin-1", "Libell\xE9", TextEncoding::Latin1, "Libell\xC3\xA9"},
      {"windows-1252 euro", "\x80 5", TextEncoding::Windows1252, "\xE2\x82\xAC 5"},
      {"windows-1250", "Tytu\xB3", TextEncoding::Windows1250, "Tytu\xC5\x82"},
      {"same bytes, other reading", "Tytu\xB3", TextEncoding::Windows1252, "Tytu\xC2\xB3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The encoding named decides the reading: 0xB3 turns into C5 82 as windows-1250 but into C2 B3
    // as windows-1252.
    const auto text = to_utf8(c.bytes, c.encoding);
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(*text, c.text);
  }
}

TEST(TextEncodingTest, BytesNotInTheEncodingNameTheirLine) {
  const auto utf8 = to_utf8("Date;Text\n01.02.2024;Caf\xE9\n", TextEncoding::Utf8);
  ASSERT_FALSE(utf8.has_value());
  EXPECT_EQ(utf8.error(), "The statement is not valid UTF-8 text (line 2); choose its encoding");

  const auto cp1252 = to_utf8("Date\nx\n\x81\n", TextEncoding::Windows1252);
  ASSERT_FALSE(cp1252.has_value());
  EXPECT_EQ(cp1252.error(),
            "Byte 0x81 on line 3 is not a windows-1252 character; choose another encoding");
}

}  // namespace
}  // namespace quorvale::statements
