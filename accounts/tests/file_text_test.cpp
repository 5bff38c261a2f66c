#include "file_text.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "book_loading.hpp"
#include "files/file_system.hpp"
#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger::detail {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

void expect_wrapped(const FileText& file, std::string_view content) {
  EXPECT_EQ(file.text(), content);
  const auto wrapped = file.wrapped();
  ASSERT_EQ(wrapped.size(), content.size() + 2);
  EXPECT_EQ(wrapped.front(), '[');
  EXPECT_EQ(wrapped.back(), ']');
  EXPECT_GE(wrapped.capacity(), wrapped.size() + simdjson::SIMDJSON_PADDING);
}

// The two ways a file reaches the parser: read into memory, or mapped (every file of at least
// one byte, here).
struct Way {
  const char* name;
  std::size_t map_from;
};
constexpr Way kWays[] = {{"read", std::size_t{1} << 40}, {"mapped", 0}};

TEST(FileTextTest, WrapsFilesOfEverySizeAroundPageBoundaries) {
  TempDir dir;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (const Way& way : kWays) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, page - 1, page, page + 1,
                                   2 * page, 3 * page - 64, 3 * page - 2, 4 * page - 1}) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(size));
      std::string content(size, 'x');
      for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
      const auto path = dir / ("f" + std::to_string(size));
      write_file(path, content);
      auto file = FileText::read(path, {}, files::posix_file_system(), way.map_from);
      ASSERT_TRUE(file.has_value()) << file.error().message;
      EXPECT_EQ(file->mapped(), way.map_from == 0 && size > 0);
      expect_wrapped(*file, content);
      // The padding reads as zeros, as the parser expects of it.
      const char* after = file->wrapped().data() + size + 2;
      EXPECT_EQ(std::string_view(after, simdjson::SIMDJSON_PADDING),
                std::string(simdjson::SIMDJSON_PADDING, '\0'));
      EXPECT_TRUE(file->still_unchanged().has_value());
      // The file itself is untouched by the wrapping.
      EXPECT_EQ(read_file(path), content);
    }
  }
}

TEST(FileTextTest, BooksEndingOnAPageBoundaryLoad) {
  TempDir dir;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const Books books = Books::build_empty("Home");
  std::string text = to_json(books);
  text.append(2 * page - text.size(), ' ');  // trailing blanks are allowed
  write_file(dir / "books.json", text);
  const auto loaded = ledger::load_books_strict(dir / "books.json");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
  EXPECT_EQ(*loaded, books);
}

// A FIFO with no writer, an endless device, a folder, or a link to one: refused at once,
// before a byte is read (a blocking open or read would never return here).
TEST(FileTextTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("/dev/zero", dir / "zeros");
  const std::filesystem::path cases[] = {dir / "pipe", "/dev/zero", "/dev/null", dir / "folder",
                                         dir / "zeros"};
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    const auto file = FileText::read(path);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind, LoadFailure::NotRegularFile);
    EXPECT_EQ(file.error().message, path.string() + " is not a regular file");
  }
}

TEST(FileTextTest, ReportsWhatCannotBeOpened) {
  TempDir dir;
  write_file(dir / "plain", "x");
  const struct {
    std::filesystem::path path;
    LoadFailure kind;
    std::string message;
  } cases[] = {
      {dir / "missing", LoadFailure::Missing, "Open file failed : No such file or directory"},
      {dir / "plain" / "books.json", LoadFailure::CannotOpen, "Open file failed : Not a directory"},
      {dir / std::string(300, 'n'), LoadFailure::CannotOpen,
       "Open file failed : File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto file = FileText::read(c.path);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind, c.kind);
    EXPECT_EQ(file.error().message, c.message);
  }
}

// The file changes between being measured and being read: a read error, not a document made
// of two versions, and not a crash.
TEST(FileTextTest, AFileChangedBeforeItIsReadIsAReadError) {
  const std::string content = "{\"name\":\"Home\"}";
  const struct {
    const char* name;
    std::function<void(int fd)> change;
    bool changed;
  } cases[] = {
      {"untouched", [](int) {}, false},
      {"cut short", [](int fd) { ASSERT_EQ(::ftruncate(fd, 5), 0); }, true},
      {"emptied", [](int fd) { ASSERT_EQ(::ftruncate(fd, 0), 0); }, true},
      {"grown", [](int fd) { ASSERT_EQ(::pwrite(fd, "  ", 2, 15), 2); }, true},
      {"rewritten in place",
       [](int fd) {
         ASSERT_EQ(::pwrite(fd, "{\"name\":\"Work\"}", 15, 0), 15);
         const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
         ASSERT_EQ(::futimens(fd, later), 0);
       },
       true},
  };
  for (const Way& way : kWays) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way.name) + " " + c.name);
      TempDir dir;
      const auto path = dir / "books.json";
      write_file(path, content);
      const int writer = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(writer, 0);
      const auto file = FileText::read(
          path, [&] { c.change(writer); }, files::posix_file_system(), way.map_from);
      ::close(writer);
      if (!c.changed) {
        ASSERT_TRUE(file.has_value()) << file.error().message;
        expect_wrapped(*file, content);
        continue;
      }
      ASSERT_FALSE(file.has_value());
      EXPECT_EQ(file.error().kind, LoadFailure::CannotRead);
      EXPECT_EQ(file.error().message, "file changed while reading");
    }
  }
}

// A mapped file changes after it was mapped, while the parser would be reading it: reading
// every byte still works (pages the file lost read as zeros instead of faulting), and the text
// is then reported changed.
TEST(FileTextTest, AMappedFileChangedAfterMappingIsReportedOnceUsed) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t size = 5 * page + 100;
  const struct {
    const char* name;
    std::function<void(int fd)> change;
    bool changed;
  } cases[] = {
      {"untouched", [](int) {}, false},
      {"cut to one page", [&](int fd) { ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(page)), 0); },
       true},
      {"cut inside its last whole page",
       [&](int fd) { ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(4 * page + 10)), 0); }, true},
      {"emptied", [](int fd) { ASSERT_EQ(::ftruncate(fd, 0), 0); }, true},
      {"grown", [&](int fd) { ASSERT_EQ(::pwrite(fd, "  ", 2, static_cast<off_t>(size)), 2); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "books.json";
    const std::string content(size, 'q');
    write_file(path, content);
    auto file = FileText::read(path, {}, files::posix_file_system(), 0);
    ASSERT_TRUE(file.has_value()) << file.error().message;
    ASSERT_TRUE(file->mapped());
    const int writer = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    c.change(writer);
    ::close(writer);
    std::size_t qs = 0;
    for (const char ch : file->text()) qs += ch == 'q' ? 1 : 0;
    const auto same = file->still_unchanged();
    if (!c.changed) {
      EXPECT_EQ(qs, size);
      EXPECT_TRUE(same.has_value());
      continue;
    }
    ASSERT_FALSE(same.has_value());
    EXPECT_EQ(same.error().kind, LoadFailure::CannotRead);
    EXPECT_EQ(same.error().message, "file changed while reading");
  }
}

// Catching the faults of mapped texts must not hide anyone else's: a page of some other mapping
// that its file lost still ends the process with SIGBUS.
TEST(FileTextDeathTest, AFaultOutsideAMappedTextStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  write_file(dir / "books.json", std::string(3 * page, ' '));
  write_file(dir / "other", std::string(3 * page, 'o'));
  const auto file = FileText::read(dir / "books.json", {}, files::posix_file_system(), 0);
  ASSERT_TRUE(file.has_value() && file->mapped());
  EXPECT_EXIT(
      {
        const int fd = ::open((dir / "other").c_str(), O_RDWR);
        void* other = ::mmap(nullptr, 3 * page, PROT_READ, MAP_SHARED, fd, 0);
        if (fd < 0 || other == MAP_FAILED || ::ftruncate(fd, 0) != 0) ::_exit(3);
        const volatile char* bytes = static_cast<const char*>(other);
        ::_exit(bytes[2 * page] == 'o' ? 4 : 5);
      },
      testing::KilledBySignal(SIGBUS), "");
}

// Another program cuts the file short and writes it again, over and over, while it is loaded:
// each load gives the books or an ordinary error, never a crash (a mapped file faults with
// SIGBUS when its pages vanish). The count of loads is fixed; how the two interleave is not.
TEST(FileTextTest, AFileCutShortWhileItLoadsIsAnErrorNotACrash) {
  TempDir dir;
  const auto path = dir / "books.json";
  const Books books = testing_support::many_transactions(6000);
  const std::string content = to_json(books);
  write_file(path, content);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = ::open(path.c_str(), O_WRONLY);
    for (std::size_t round = 0; fd >= 0; ++round) {
      if (::ftruncate(fd, static_cast<off_t>(round % 3 * content.size() / 4)) != 0) break;
      if (::pwrite(fd, content.data(), content.size(), 0) < 0) break;
    }
    ::_exit(1);
  }

  int loaded = 0;
  int failed = 0;
  for (int i = 0; i < 300; ++i) {
    // Every other load maps the file and hands its text back as it goes; the others read it.
    const TextRelease release =
        i % 2 == 0 ? TextRelease{.step = std::size_t{64} << 10, .mapped_from = 1, .map_from = 0}
                   : TextRelease{.map_from = std::size_t{1} << 40};
    const auto result = load_books_strict(path, release);
    if (result) {
      ++loaded;
      EXPECT_EQ(result->transactions.size(), books.transactions.size());
    } else {
      ++failed;
      EXPECT_TRUE(result.error().kind == LoadFailure::CannotRead ||
                  result.error().kind == LoadFailure::NotBooks)
          << result.error().message;
    }
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(loaded + failed, 300);
  RecordProperty("loaded", loaded);
  RecordProperty("failed", failed);
}

}  // namespace
}  // namespace ledger::detail
