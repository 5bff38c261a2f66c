#include "ledger/book_repo.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_all(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& item : std::filesystem::directory_iterator(folder)) paths.push_back(item.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Books with two accounts, a schedule, generated and hand-entered transactions.
Books sample_books() {
  Books books = Books::build_empty("Home \"budget\"");
  add_account(books, account(1, "Bank", AccountType::Asset, "1250.00"));
  add_account(books, account(2, "Rent", AccountType::Expense));
  Schedule rent;
  rent.id = id(50);
  rent.name = "Rent";
  rent.period = ScheduleEnum::Months;
  rent.start_date = day("2023-01-31");
  rent.entries = {ScheduleEntry{id(50), "Rent", id(2), Side::Debit, amount("900.00")},
                  ScheduleEntry{id(50), "Rent", id(1), Side::Credit, amount("900.00")}};
  EXPECT_TRUE(add_schedule(books, rent).has_value());
  EXPECT_TRUE(add_transaction(books, transaction(7, {entry(1, Side::Debit, "10.5", "2023-02-15"),
                                                     entry(2, Side::Credit, "10.5", "2023-02-15")}))
                  .has_value());
  generate(books, day("2023-03-31"));
  books.settings.require_double_entry = true;
  return books;
}

TEST(BookRepoTest, SavedBooksLoadEqualAndSaveToTheSameText) {
  TempDir dir;
  const Books books = sample_books();
  ASSERT_TRUE(save_books(dir / "home.json", books).has_value());
  const std::string first = read_all(dir / "home.json");

  testing::internal::CaptureStdout();
  const auto loaded = load_books(dir / "home.json");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(*loaded, books);

  ASSERT_TRUE(save_books(dir / "again.json", *loaded).has_value());
  const auto again = load_books_strict(dir / "again.json");
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again, books);
  // Only the order of the accounts members may differ.
  EXPECT_EQ(read_all(dir / "again.json").size(), first.size());
}

TEST(BookRepoTest, TheFileIsCompactWithQuotedAmounts) {
  TempDir dir;
  ASSERT_TRUE(save_books(dir / "home.json", sample_books()).has_value());
  const std::string text = read_all(dir / "home.json");
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && in_string) {
      ++i;
      continue;
    }
    if (text[i] == '"') in_string = !in_string;
    if (!in_string) {
      ASSERT_TRUE(text[i] != ' ' && text[i] != '\n' && text[i] != '\t' && text[i] != '\r') << i;
    }
  }
  EXPECT_NE(text.find(R"("starting_balance":"1250.00")"), std::string::npos);
  EXPECT_NE(text.find(R"("amount":"900.00")"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
}

TEST(BookRepoTest, LargeBooksStreamThroughTheBuffer) {
  TempDir dir;
  Books books = Books::build_empty("Big");
  add_account(books, account(1, "Bank", AccountType::Asset));
  for (int i = 0; i < 6000; ++i) {
    Transaction t =
        transaction(1, {entry(1, Side::Debit, "1.01", "2023-01-01", "x" + std::to_string(i))});
    t.id = Uuid::new_v4();
    books.transactions.push_back(std::move(t));
  }
  ASSERT_TRUE(save_books(dir / "big.json", books).has_value());
  EXPECT_GT(std::filesystem::file_size(dir / "big.json"), std::uintmax_t{1} << 20);
  EXPECT_EQ(read_all(dir / "big.json"), to_json(books));
  EXPECT_EQ(load_books_strict(dir / "big.json").value(), books);
}

TEST(BookRepoTest, AMissingFileFallsBackToEmptyBooks) {
  TempDir dir;
  testing::internal::CaptureStdout();
  const auto books = load_books(dir / "missing.json");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Open file failed : No such file or directory\n");
  ASSERT_TRUE(books.has_value());
  EXPECT_EQ(books->name, "My Books");
  EXPECT_EQ(books->version, "0.0.3");
  EXPECT_TRUE(books->accounts.empty());
  EXPECT_TRUE(books->transactions.empty());
  EXPECT_TRUE(books->scheduler.schedules.empty());
  EXPECT_FALSE(books->settings.require_double_entry);
  EXPECT_TRUE(files_in(dir.path()).empty());

  const auto strict = load_books_strict(dir / "missing.json");
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().kind, LoadFailure::CannotOpen);
  EXPECT_EQ(strict.error().message, "Open file failed : No such file or directory");
}

TEST(BookRepoTest, AnUnparsableFileIsKeptBesideItselfBeforeFallingBack) {
  const std::string good = to_json(Books::build_empty("Home"));
  std::string no_settings = good;
  no_settings.erase(no_settings.find(R"(,"settings")"));
  no_settings += "}";
  std::string null_end_date = good;
  null_end_date.replace(null_end_date.find(R"("end_date":"null")"), 17, R"("end_date":null)");
  const struct {
    std::string content;
    std::string error;
  } cases[] = {
      {no_settings,
       "missing field `settings` at line 1 column " + std::to_string(no_settings.size())},
      {null_end_date, "invalid type: null, expected a string at line 1 column " +
                          std::to_string(null_end_date.find("null}") + 4)},
      {"not json\n", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir dir;
    const auto path = dir / "home.json";
    write_all(path, c.content);

    testing::internal::CaptureStdout();
    const auto books = load_books(path);
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(books.has_value()) << books.error();
    EXPECT_EQ(books->name, "My Books");

    const auto files = files_in(dir.path());
    ASSERT_EQ(files.size(), 2u);
    const auto& copy = files[1];
    EXPECT_EQ(copy.filename().string().rfind("home.json.unreadable-", 0), 0u);
    EXPECT_EQ(copy.filename().string().size(), std::string("home.json.unreadable-").size() + 15);
    EXPECT_EQ(read_all(copy), c.content);
    EXPECT_EQ(read_all(path), c.content);
    EXPECT_EQ(console, "Parsing file json failed : " + c.error +
                           "\nThe unreadable books file was kept as " + copy.string() + "\n");

    // Opening on request reports the failure and copies nothing.
    const auto strict = load_books_strict(path);
    ASSERT_FALSE(strict.has_value());
    EXPECT_EQ(strict.error().kind, LoadFailure::NotBooks);
    EXPECT_EQ(strict.error().message, "Parsing file json failed : " + c.error);
    EXPECT_EQ(files_in(dir.path()).size(), 2u);
  }
}

TEST(BookRepoTest, ASecondFallbackInTheSameSecondKeepsAnotherCopy) {
  TempDir dir;
  write_all(dir / "home.json", "{");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(load_books(dir / "home.json").has_value());
  ASSERT_TRUE(load_books(dir / "home.json").has_value());
  testing::internal::GetCapturedStdout();
  // Two distinct copies beside the original: a copy never replaces an earlier one.
  EXPECT_EQ(files_in(dir.path()).size(), 3u);
}

TEST(BookRepoTest, UnknownMembersAreDroppedOnTheNextSave) {
  TempDir dir;
  const Books books = sample_books();
  std::string text = to_json(books);
  text.insert(1, R"("theme":{"dark":[true]},)");
  write_all(dir / "home.json", text);
  const auto loaded = load_books_strict(dir / "home.json");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
  EXPECT_EQ(*loaded, books);
  ASSERT_TRUE(save_books(dir / "home.json", *loaded).has_value());
  EXPECT_EQ(read_all(dir / "home.json").find("theme"), std::string::npos);
}

TEST(BookRepoTest, UnreadableTextIsAnError) {
  TempDir dir;
  write_all(dir / "latin1.json", "{\"name\":\"caf\xe9\"}");
  testing::internal::CaptureStdout();
  const auto books = load_books(dir / "latin1.json");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_FALSE(books.has_value());
  EXPECT_EQ(books.error(), "stream did not contain valid UTF-8");
  EXPECT_EQ(load_books_strict(dir / "latin1.json").error().kind, LoadFailure::CannotRead);

  const auto folder = load_books(dir.path());
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory");
  EXPECT_EQ(files_in(dir.path()).size(), 1u);
}

TEST(BookRepoTest, NewBooksRefuseAnExistingFile) {
  TempDir dir;
  const Books books = sample_books();
  ASSERT_TRUE(new_books(dir / "new.json", books).has_value());
  EXPECT_EQ(load_books_strict(dir / "new.json").value(), books);

  write_all(dir / "taken.json", "mine");
  EXPECT_EQ(new_books(dir / "taken.json", books).error().error,
            "A file using this name already exists");
  EXPECT_EQ(read_all(dir / "taken.json"), "mine");

  EXPECT_EQ(new_books(dir / "no-folder" / "new.json", books).error().error,
            "Error while creating file: No such file or directory");
}

TEST(BookRepoTest, SaveReportsAMissingFolder) {
  TempDir dir;
  const auto saved = save_books(dir / "no-folder" / "home.json", sample_books());
  ASSERT_FALSE(saved.has_value());
  EXPECT_NE(saved.error().find("No such file or directory"), std::string::npos) << saved.error();
}

}  // namespace
}  // namespace ledger
