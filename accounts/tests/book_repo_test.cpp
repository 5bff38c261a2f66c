#include "ledger/book_repo.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "book_loading.hpp"
#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;

struct FallBack {
  std::string console;         // what the load printed
  std::filesystem::path copy;  // the one copy kept beside the file
};

// Loads an unparsable books file, which falls back to empty books and keeps one copy of it,
// the only other file in its folder.
FallBack fall_back_with_one_copy(const std::filesystem::path& path) {
  // The lines go to the console the caller gives, not to standard output.
  std::ostringstream console;
  testing::internal::CaptureStdout();
  const auto books = load_books(path, console);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  FallBack result{console.str(), {}};
  EXPECT_TRUE(books.has_value()) << books.error();
  if (books) {
    EXPECT_EQ(books->name, "My Books");
  }
  const auto files = paths_in(path.parent_path());
  EXPECT_EQ(files.size(), 2u);
  for (const auto& file : files) {
    if (file != path) result.copy = file;
  }
  return result;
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
  const std::string first = read_file(dir / "home.json");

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
  EXPECT_EQ(read_file(dir / "again.json").size(), first.size());
}

TEST(BookRepoTest, TheFileIsCompactWithQuotedAmounts) {
  TempDir dir;
  ASSERT_TRUE(save_books(dir / "home.json", sample_books()).has_value());
  const std::string text = read_file(dir / "home.json");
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
  EXPECT_EQ(read_file(dir / "big.json"), to_json(books));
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
  EXPECT_TRUE(paths_in(dir.path()).empty());

  const auto strict = load_books_strict(dir / "missing.json");
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().kind, LoadFailure::Missing);
  EXPECT_EQ(strict.error().message, "Open file failed : No such file or directory");
}

// Anything but a missing file is the user's file still: the load fails with the reason, prints
// nothing, and makes nothing beside it (the caller then starts without a save target).
TEST(BookRepoTest, OnlyAMissingFileBecomesNewBooks) {
  TempDir dir;
  write_file(dir / "plain", "keep");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", dir / "device");
  std::filesystem::create_symlink("loop-b", dir / "loop-a");
  std::filesystem::create_symlink("loop-a", dir / "loop-b");
  const auto before = paths_in(dir.path());
  const struct {
    std::filesystem::path path;
    LoadFailure kind;
    std::string message;
  } cases[] = {
      {dir / "plain" / "books.json", LoadFailure::CannotOpen, "Open file failed : Not a directory"},
      {dir / "loop-a", LoadFailure::CannotOpen,
       "Open file failed : Too many levels of symbolic links"},
      {dir / std::string(300, 'n'), LoadFailure::CannotOpen,
       "Open file failed : File name too long"},
      {dir / "folder", LoadFailure::NotRegularFile,
       (dir / "folder").string() + " is not a regular file"},
      {dir / "pipe", LoadFailure::NotRegularFile,
       (dir / "pipe").string() + " is not a regular file"},
      {dir / "device", LoadFailure::NotRegularFile,
       (dir / "device").string() + " is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStdout();
    const auto books = load_books(c.path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_FALSE(books.has_value());
    EXPECT_EQ(books.error(), c.message);

    const auto strict = load_books_strict(c.path);
    ASSERT_FALSE(strict.has_value());
    EXPECT_EQ(strict.error().kind, c.kind);
    EXPECT_EQ(strict.error().message, c.message);
    EXPECT_EQ(paths_in(dir.path()), before);
  }
  EXPECT_EQ(read_file(dir / "plain"), "keep");
}

// Permission denied, for real: root reads a mode-000 file anyway, so as root the load runs in a
// child that has given up root first.
TEST(BookRepoTest, AFileThatMayNotBeReadIsRefused) {
  TempDir dir;
  const auto path = dir / "home.json";
  write_file(path, to_json(sample_books()));
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(path, std::filesystem::perms::none);

  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(answer[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const auto books = load_books(path);
    const std::string message = books ? std::string("loaded") : books.error();
    const bool written =
        ::write(answer[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(written ? 0 : 4);
  }
  ::close(answer[1]);
  std::string message;
  char chunk[256];
  for (ssize_t got; (got = ::read(answer[0], chunk, sizeof chunk)) > 0;) {
    message.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(answer[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not give up root (3) or answer (4)";
  EXPECT_EQ(message, "Open file failed : Permission denied");
  EXPECT_EQ(paths_in(dir.path()), std::vector<std::filesystem::path>{path});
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
    write_file(path, c.content);

    const auto [console, copy] = fall_back_with_one_copy(path);
    EXPECT_EQ(copy.filename().string().rfind("home.json.unreadable-", 0), 0u);
    EXPECT_EQ(copy.filename().string().size(), std::string("home.json.unreadable-").size() + 15);
    EXPECT_EQ(read_file(copy), c.content);
    EXPECT_EQ(read_file(path), c.content);
    EXPECT_EQ(console, "Parsing file json failed : " + c.error +
                           "\nThe unreadable books file was kept as " + copy.string() + "\n");

    // Opening on request reports the failure and copies nothing.
    const auto strict = load_books_strict(path);
    ASSERT_FALSE(strict.has_value());
    EXPECT_EQ(strict.error().kind, LoadFailure::NotBooks);
    EXPECT_EQ(strict.error().message, "Parsing file json failed : " + c.error);
    EXPECT_EQ(paths_in(dir.path()).size(), 2u);
  }
}

// A large file's text is handed back while it is read, whether it was read into memory or
// mapped. A file that then fails is read again, so the copy kept and the failure's wording are
// those of the user's bytes.
TEST(BookRepoTest, AFileWhoseTextIsHandedBackAndFailsLateIsKeptWhole) {
  const struct {
    const char* name;
    std::size_t map_from;
  } ways[] = {{"read", std::size_t{1} << 40}, {"mapped", 0}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    TempDir dir;
    const auto path = dir / "home.json";
    const Books books = many_transactions(8000);  // about 4 MB
    ASSERT_TRUE(save_books(path, books).has_value());
    const detail::TextRelease early{
        .from = 1, .step = std::size_t{64} << 10, .mapped_from = 1, .map_from = way.map_from};
    EXPECT_EQ(detail::load_books_strict(path, early).value(), books);

    std::string broken = read_file(path);
    const auto at = broken.rfind(R"("amount":")") + 10;
    broken.insert(at, "x");
    write_file(path, broken);
    std::ostringstream console;
    const auto fallen_back = detail::load_books(path, console, early);
    ASSERT_TRUE(fallen_back.has_value()) << fallen_back.error();
    EXPECT_EQ(fallen_back->name, "My Books");
    const auto files = paths_in(dir.path());
    ASSERT_EQ(files.size(), 2u);
    const auto copy = files[0] == path ? files[1] : files[0];
    EXPECT_TRUE(read_file(copy) == broken) << "the copy holds the file's bytes";
    const std::string value = broken.substr(at, broken.find('"', at) - at);
    EXPECT_TRUE(console.str().starts_with(
        "Parsing file json failed : invalid value: `" + value +
        "`, expected a decimal amount (invalid decimal number) at line 1 column " +
        std::to_string(at + value.size() + 1) + "\n"))  // at the value's closing quote
        << console.str().substr(0, 200);
  }
}

// Every start with the same unparsable file reuses the copy of those bytes; new bytes get a
// copy of their own, and no copy ever replaces another.
TEST(BookRepoTest, RepeatedFallbacksKeepOneCopyPerContent) {
  TempDir dir;
  const auto path = dir / "home.json";
  const auto copies = [&] {
    auto files = paths_in(dir.path());
    std::erase(files, path);
    return files;
  };
  const auto fall_back = [&](std::string_view content) {
    write_file(path, content);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(load_books(path).has_value());
    return testing::internal::GetCapturedStdout();
  };
  // Another file's copy, and a copy of other bytes under this file's name, are not reused.
  write_file(dir / "work.json.unreadable-20240101-000000", "{");
  write_file(dir / "home.json.unreadable-20240101-000000", "{}");
  const auto others = copies();

  fall_back("{");
  auto kept = copies();
  ASSERT_EQ(kept.size(), others.size() + 1);
  std::filesystem::path first;
  for (const auto& file : kept) {
    if (std::ranges::find(others, file) == others.end()) first = file;
  }
  for (int start = 0; start < 4; ++start) {
    const auto lines = fall_back("{");
    EXPECT_TRUE(lines.starts_with("Parsing file json failed : ")) << lines;
    EXPECT_TRUE(
        lines.ends_with("\nThe unreadable books file is already kept as " + first.string() + "\n"))
        << lines;
  }
  EXPECT_EQ(copies(), kept);

  fall_back("[");
  EXPECT_EQ(copies().size(), others.size() + 2);
  EXPECT_NE(fall_back("{").find("is already kept as " + first.string()), std::string::npos);
  EXPECT_EQ(copies().size(), others.size() + 2);
  EXPECT_EQ(read_file(first), "{");
}

TEST(BookRepoTest, UnknownMembersAreDroppedOnTheNextSave) {
  TempDir dir;
  const Books books = sample_books();
  std::string text = to_json(books);
  text.insert(1, R"("theme":{"dark":[true]},)");
  write_file(dir / "home.json", text);
  const auto loaded = load_books_strict(dir / "home.json");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
  EXPECT_EQ(*loaded, books);
  ASSERT_TRUE(save_books(dir / "home.json", *loaded).has_value());
  EXPECT_EQ(read_file(dir / "home.json").find("theme"), std::string::npos);
}

// One flipped bit makes a books file invalid UTF-8: unparsable like any other, kept aside,
// and the start goes on with empty books.
TEST(BookRepoTest, AFileWithOneFlippedBitIsKeptAsideLikeAnyUnparsableFile) {
  TempDir dir;
  const auto path = dir / "home.json";
  std::string text = to_json(sample_books());
  text[text.find("Home")] ^= 0x80;  // 'H' becomes a lead byte with no continuation
  write_file(path, text);

  const auto [console, copy] = fall_back_with_one_copy(path);
  EXPECT_EQ(read_file(copy), text);
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(console,
            "Parsing file json failed : stream did not contain valid UTF-8\n"
            "The unreadable books file was kept as " +
                copy.string() + "\n");

  const auto strict = load_books_strict(path);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().kind, LoadFailure::NotBooks);
  EXPECT_EQ(strict.error().message,
            "Parsing file json failed : stream did not contain valid UTF-8");
}

// A books file that is a symbolic link (into a sync folder, say) is saved through the link:
// the file it points at gets the new books, the link stays a link, and no temporary is left
// beside either.
TEST(BookRepoTest, SavesGoThroughSymbolicLinks) {
  const Books books = sample_books();
  const struct {
    const char* name;
    // Makes the link at `link` inside `local`, pointing (perhaps through others) at `target`.
    std::function<void(const std::filesystem::path& local, const std::filesystem::path& link,
                       const std::filesystem::path& target)>
        make;
  } cases[] = {
      {"absolute", [](const auto&, const auto& link,
                      const auto& target) { std::filesystem::create_symlink(target, link); }},
      {"relative", [](const auto&, const auto& link,
                      const auto&) { std::filesystem::create_symlink("../sync/home.json", link); }},
      {"a chain",
       [](const auto& local, const auto& link, const auto&) {
         std::filesystem::create_symlink("../sync/home.json", local / "hop.json");
         std::filesystem::create_symlink("hop.json", link);
       }},
  };
  for (const auto& c : cases) {
    for (const bool target_exists : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (target_exists ? "" : ", to a file not made yet"));
      TempDir dir;
      const auto local = dir / "local";
      const auto sync = dir / "sync";
      std::filesystem::create_directory(local);
      std::filesystem::create_directory(sync);
      const auto link = local / "home.json";
      const auto target = sync / "home.json";
      if (target_exists) write_file(target, to_json(Books::build_empty("Old")));
      c.make(local, link, target);
      const auto local_before = paths_in(local);

      ASSERT_TRUE(save_books(link, books).has_value());
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_EQ(read_file(target), to_json(books));
      EXPECT_EQ(load_books_strict(link).value(), books);
      EXPECT_EQ(paths_in(local), local_before);
      EXPECT_EQ(paths_in(sync), std::vector<std::filesystem::path>{target});
    }
  }
}

TEST(BookRepoTest, NewBooksRefuseAnExistingFile) {
  TempDir dir;
  const Books books = sample_books();
  ASSERT_TRUE(new_books(dir / "new.json", books).has_value());
  EXPECT_EQ(load_books_strict(dir / "new.json").value(), books);

  write_file(dir / "taken.json", "mine");
  EXPECT_EQ(new_books(dir / "taken.json", books).error().error,
            "A file using this name already exists");
  EXPECT_EQ(read_file(dir / "taken.json"), "mine");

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
