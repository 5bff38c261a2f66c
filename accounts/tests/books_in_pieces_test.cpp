// Large books read a piece at a time must give exactly what the whole-text reader gives: the
// same books, or, for any text it refuses, the same words (it is left to word them).
#include "books_in_pieces.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "book_loading.hpp"
#include "json_array_cuts.hpp"
#include "ledger/json.hpp"
#include "ledger/json_depth.hpp"
#include "ledger_test_support.hpp"
#include "test_support/text_file.hpp"

namespace ledger {
namespace {

using namespace testing_support;
using detail::ArrayCuts;
using detail::NotInPieces;
using detail::PieceSizes;

using test_support::TextFile;

// Small enough that a few transactions make many pieces and windows.
constexpr PieceSizes kTiny{.from = 0, .piece = 300, .window = 700};

std::expected<Books, NotInPieces> in_pieces(std::string text, const PieceSizes& sizes = kTiny) {
  TextFile file(std::move(text));
  return detail::read_books_in_pieces(file, sizes);
}

// One record to a line and blanks around the commas, as a hand-edited file may have.
std::string spread_out(std::string text) {
  for (auto at = text.find(",{\"id\""); at != std::string::npos;
       at = text.find(",{\"id\"", at + 4)) {
    text.replace(at, 1, " \n, ");
  }
  return text;
}

Books books_with_awkward_text() {
  Books books = many_transactions(12);
  const std::string awkward[] = {
      "brackets ] } [ { inside", "commas, and \"quotes\"", "a backslash \\",
      "\\\\\"],{\"id\":",        "tab\tand é and 😀",       std::string(400, ']')};
  for (std::size_t i = 0; i < books.transactions.size(); ++i) {
    books.transactions[i].entries[0].description = awkward[i % std::size(awkward)];
  }
  books.transactions[3].fitid = "FIT,]\\\"";
  return books;
}

TEST(BooksInPiecesTest, ReadsTheBooksTheWholeTextReaderReads) {
  const Books many = many_transactions(200);
  const Books awkward = books_with_awkward_text();
  Books none = many_transactions(0);
  std::string last_text = to_json(many);
  // The transactions as the last member, after the settings.
  const auto from = last_text.find(",\"transactions\":");
  const auto to = last_text.find(",\"settings\":");
  const std::string member = last_text.substr(from, to - from);
  last_text.erase(from, to - from);
  last_text.insert(last_text.size() - 1, member);

  const struct {
    const char* name;
    std::string text;
    PieceSizes sizes;
  } cases[] = {
      {"compact", to_json(many), kTiny},
      {"one transaction a piece", to_json(many), {.from = 0, .piece = 1, .window = 64}},
      {"a piece larger than the window", to_json(many), {.from = 0, .piece = 5000, .window = 64}},
      {"spread over lines", spread_out(to_json(many)), kTiny},
      {"strings holding brackets, commas and escapes", to_json(awkward), kTiny},
      {"transactions last", last_text, kTiny},
      {"no transactions", to_json(none), kTiny},
      {"blanks in an empty array",
       [&] {
         std::string text = to_json(none);
         text.replace(text.find("\"transactions\":[]"), 17, "\"transactions\" : [ \n\t ]");
         return text;
       }(),
       kTiny},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto whole = from_json<Books>(c.text);
    ASSERT_TRUE(whole.has_value()) << whole.error();
    const auto pieces = in_pieces(c.text, c.sizes);
    ASSERT_TRUE(pieces.has_value()) << static_cast<int>(pieces.error());
    EXPECT_EQ(*pieces, *whole);
  }
}

// A member no reader knows, deep inside a transaction, is measured with the levels around it in
// the whole text, though the piece it is in is parsed apart.
TEST(BooksInPiecesTest, DeepUnknownMembersCountTheLevelsAroundTheirPiece) {
  const std::string text = to_json(many_transactions(40));
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // Books, transactions, a transaction, its entries, an entry: five levels around the member.
  for (const std::size_t own : {kMaxJsonDepth - 5, kMaxJsonDepth - 4, std::size_t{5000}}) {
    SCOPED_TRACE(own);
    std::string deep = text;
    const auto at = deep.find(R"("entry_type")", deep.size() / 2);
    deep.insert(at, R"("junk":)" + nested(own) + ",");
    const auto whole = from_json<Books>(deep);
    const auto pieces = in_pieces(deep);
    ASSERT_EQ(pieces.has_value(), whole.has_value());
    if (whole) {
      EXPECT_EQ(*pieces, *whole);
    } else {
      EXPECT_EQ(pieces.error(), NotInPieces::Failed);
      EXPECT_TRUE(whole.error().starts_with("nested deeper than 256 levels")) << whole.error();
    }
  }
}

// Every text the whole-text reader refuses is refused in pieces too, and the file is then read
// whole, so the message is the one it always was.
TEST(BooksInPiecesTest, AFailureAnywhereKeepsTheWholeTextReadersWords) {
  const std::string text = to_json(many_transactions(60));
  const auto middle = text.find("{\"id\"", text.size() / 2);
  const auto changed = [&](std::size_t at, std::size_t length, std::string_view by) {
    std::string broken = text;
    broken.replace(at, length, by);
    return broken;
  };
  const auto amount = text.find("\"amount\":\"", middle) + 10;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a bad amount", changed(amount, 0, "x")},
      {"a missing comma", changed(middle - 1, 1, " ")},
      {"a comma too many", changed(middle - 1, 0, ",")},
      {"a comma before the end", changed(text.find("]", text.rfind("\"status\"")), 0, ",")},
      {"a comma after the start", changed(text.find("\"transactions\":[") + 16, 0, ",")},
      {"an unclosed string", changed(amount - 1, 1, "")},
      {"a control character", changed(amount, 0, "\x01")},
      {"text that is no UTF-8", changed(amount, 0, "\xff")},
      {"a number that is no transaction", changed(middle, 0, "5,")},
      {"an unclosed array", text.substr(0, text.size() / 2)},
      {"a missing member", changed(text.find("\"status\"", middle), 8, "\"statux\"")},
      {"text after the books", text + " x"},
      {"a second transactions member", changed(text.size() - 1, 0, ",\"transactions\":[]")},
      {"brackets that do not pair", changed(middle - 2, 1, "]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto whole = from_json<Books>(c.text);
    ASSERT_FALSE(whole.has_value());
    const auto pieces = in_pieces(c.text);
    ASSERT_FALSE(pieces.has_value());
    EXPECT_EQ(pieces.error(), NotInPieces::Failed);

    // Through the file: the same message as with pieces never tried.
    TempDir dir;
    const auto path = dir / "books.json";
    write_file(path, c.text);
    const detail::TextRelease pieces_first{.pieces = kTiny};
    const detail::TextRelease whole_only{.pieces = {.from = std::size_t{1} << 40}};
    const auto loaded = detail::load_books_strict(path, pieces_first);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().message, detail::load_books_strict(path, whole_only).error().message);
    // Transactions that are not kept are checked all the same.
    const detail::TextRelease unkept{.pieces = kTiny, .keeps = {.transactions = false}};
    const auto checked = detail::load_books_strict(path, unkept);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message, loaded.error().message);
  }
}

// A load that does not keep the transactions gives the books as they are less those, whether it
// reads in pieces or whole.
TEST(BooksInPiecesTest, TransactionsNotKeptAreLeftOutOfTheBooksAlone) {
  TempDir dir;
  const auto path = dir / "books.json";
  Books expected = books_with_awkward_text();
  write_file(path, spread_out(to_json(expected)));
  expected.transactions.clear();
  const struct {
    const char* name;
    PieceSizes pieces;
  } cases[] = {
      {"in pieces", kTiny},
      {"whole", {.from = std::size_t{1} << 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto books =
        detail::load_books_strict(path, {.pieces = c.pieces, .keeps = {.transactions = false}});
    ASSERT_TRUE(books.has_value()) << books.error().message;
    EXPECT_EQ(*books, expected);
  }
}

// A file another program changes while it is read is not one consistent document: it is left
// to the whole-text reader, which reads it again.
TEST(BooksInPiecesTest, AFileChangedWhileReadIsNotReadInPieces) {
  const std::string text = to_json(many_transactions(20));
  ASSERT_TRUE(in_pieces(text).has_value());
  const struct {
    const char* name;
    void (*change)(TextFile&);
  } cases[] = {
      {"grown", [](TextFile& file) { file.grow(" "); }},
      {"rewritten in place", [](TextFile& file) { file.rewrite(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile file(text);
    c.change(file);
    const auto books = detail::read_books_in_pieces(file, kTiny);
    ASSERT_FALSE(books.has_value());
    EXPECT_EQ(books.error(), NotInPieces::Failed);
  }
}

TEST(BooksInPiecesTest, OtherLayoutsAreLeftToTheWholeTextReader) {
  const std::string books = to_json(many_transactions(3));
  const struct {
    const char* name;
    std::string text;
    PieceSizes sizes;
  } cases[] = {
      {"smaller than the pieces take", books, {.from = books.size() + 1}},
      {"no object", "[" + books + "]", kTiny},
      {"transactions named with an escape",
       [&] {
         std::string text = books;
         text.replace(text.find("\"transactions\""), 14, "\"transaction\\u0073\"");
         return text;
       }(),
       kTiny},
      {"transactions only in an account's name",
       [&] {
         std::string text = books;
         text.erase(text.find(",\"transactions\":"),
                    text.find(",\"settings\"") - text.find(",\"transactions\":"));
         text.replace(text.find("\"Bank\""), 6, "\"transactions\"");
         return text;
       }(),
       kTiny},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = in_pieces(c.text, c.sizes);
    ASSERT_FALSE(pieces.has_value());
    EXPECT_EQ(pieces.error(), NotInPieces::Unsuited);
  }
}

// Random damage to a books text, compared with the whole-text reader: whatever the pieces read,
// the whole text reads the same; whatever it refuses, the pieces refuse.
TEST(BooksInPiecesTest, AgreesWithTheWholeTextReaderOnDamagedTexts) {
  const std::string text = to_json(books_with_awkward_text());
  const std::size_t array_at = text.find("\"transactions\":[") + 15;
  const std::string_view alphabet = "\"\\[]{},: a1-";
  std::uint64_t seed = 2024;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(seed >> 33);
  };
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = text;
    for (std::size_t n = 1 + next() % 3; n > 0; --n) {
      const std::size_t at = array_at + next() % (damaged.size() - array_at);
      const char c = alphabet[next() % alphabet.size()];
      switch (next() % 3) {
        case 0: damaged.insert(at, 1, c); break;
        case 1: damaged.erase(at, 1); break;
        default: damaged[at] = c;
      }
    }
    SCOPED_TRACE(damaged);
    const PieceSizes sizes{.from = 0, .piece = 1 + next() % 2000, .window = 64 + next() % 3000};
    const auto pieces = in_pieces(damaged, sizes);
    const auto whole = from_json<Books>(damaged);
    if (pieces) {
      ++read;
      ASSERT_TRUE(whole.has_value()) << whole.error();
      ASSERT_EQ(*pieces, *whole);
    } else if (pieces.error() == NotInPieces::Failed) {
      ASSERT_FALSE(whole.has_value());
    }  // else damage to the array's own '[': no pieces were tried
  }
  EXPECT_GT(read, 0);  // some damage falls where it changes nothing a reader keeps
}

// The cuts, found a block at a time from windows of any size, are those a byte by byte walk
// finds: the first comma between elements at or after the offset asked for, or the ']'. Both
// scans, the portable one and the one the processor chooses.
TEST(BooksInPiecesTest, CutsAgreeWithAByteByByteWalk) {
  const auto reference = [](std::string_view text, std::size_t from, std::size_t at_least,
                            std::size_t& depth, bool& in_string,
                            bool& escaped) -> std::optional<ArrayCuts::Cut> {
    for (std::size_t i = from; i < text.size(); ++i) {
      const char c = text[i];
      // A backslash escapes the byte after it wherever it is; only a quote cares.
      const bool is_escaped = escaped;
      escaped = c == '\\' && !is_escaped;
      if (c == '"' && !is_escaped) {
        in_string = !in_string;
      } else if (in_string) {
        continue;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (--depth == 0) return ArrayCuts::Cut{i, true};
      } else if (c == ',' && depth == 1 && i >= at_least) {
        return ArrayCuts::Cut{i, false};
      }
    }
    return std::nullopt;
  };
  const std::string_view alphabets[] = {"\"\\[]{},a", "\"[]{},aa", "[]{},\"a"};
  std::uint64_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(seed >> 33);
  };
  for (int round = 0; round < 5000; ++round) {
    const std::string_view alphabet = alphabets[round % 3];
    std::string text(1 + next() % 400, ' ');
    for (char& c : text) c = alphabet[next() % alphabet.size()];
    text[0] = '[';
    SCOPED_TRACE(text);
    ArrayCuts cuts(0, /*portable=*/round % 2 == 1);
    std::size_t depth = 1, from = 1, held_to = 0;
    bool in_string = false, escaped = false;
    for (;;) {
      const std::size_t at_least = from + next() % 40;
      const auto expected = reference(text, from, at_least, depth, in_string, escaped);
      std::optional<ArrayCuts::Cut> found;
      // The window grows a random step at a time and keeps the byte before `from`.
      for (;;) {
        const detail::TextWindow window{std::string_view(text).substr(from - 1, held_to - from + 1),
                                        from - 1, held_to == text.size()};
        found = cuts.next(window, at_least);
        if (found || window.ends_text) break;
        held_to = std::min(text.size(), held_to + 1 + next() % 100);
      }
      ASSERT_EQ(found.has_value(), expected.has_value()) << "from " << from;
      if (!found) break;
      ASSERT_EQ(found->at, expected->at);
      ASSERT_EQ(found->closes, expected->closes);
      if (found->closes) break;
      from = found->at + 1;
      held_to = std::max(held_to, from);
    }
  }
}

TEST(BooksInPiecesTest, FindsTheTransactionsOfTheOutermostObjectOnly) {
  using detail::find_member_array;
  static const struct {
    const char* text;
    std::optional<std::size_t> open;
  } cases[] = {
      {R"({"transactions":[]})", 16},
      {R"( { "a" : "transactions" , "transactions" : [ ] } )", 43},
      {R"({"a":{"transactions":[]},"transactions":[1]})", 40},
      {R"({"a":"x\"transactions\":[","transactions":[1]})", 42},
      {R"({"transactions":{},"transactions":[]})", 34},
      {R"({"transactions":"[]"})", std::nullopt},
      {R"({"transaction\u0073":[]})", std::nullopt},
      {R"(["transactions",[]])", std::nullopt},
      {R"({"a":1}{"transactions":[]})", std::nullopt},
      {R"({"a":"unclosed)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_member_array(c.text, "transactions"), c.open);
  }
}

}  // namespace
}  // namespace ledger
