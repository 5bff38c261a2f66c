/*
 * Checks the file helpers against real files and devices: which error text a failing call returns,
 * that a large write arrives whole, when an owned descriptor is closed, and how a copy of
 * unreadable content is kept. A test that creates files does so in its own TempDir. Results are
 * confirmed from outside the helper under test where that is possible, by reading the file back,
 * listing the folder or asking the system about a descriptor number.
 */
#include "files/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "ledger/unreadable_copy.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using namespace testing_support;
using namespace files;

// Whether the descriptor number is open in this process.
bool open_now(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Each failure is a value carrying the system's text, never a crash or an exception.
TEST(FileIoTest, FailuresAreTheSystemsText) {
  TempDir dir;
  ASSERT_TRUE(write_file(dir / "plain", "x").has_value());
  const int read_only = ::open((dir / "plain").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  // Owns the number while a lambda in the table uses the raw int, so it has to stay in scope until
  // the loop is done.
  const Fd keep_read_only(read_only);
  const struct {
    const char* what;
    std::function<std::expected<void, std::string>()> call;
    int error;
  } cases[] = {
      {"writing to a full disk",
       [] {
         // /dev/full opens normally and refuses writes with ENOSPC, which gives a full disk
         // without filling one.
         const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
         return write_all(full.get(), "bytes");
       },
       ENOSPC},
      {"writing where only reading is allowed", [&] { return write_all(read_only, "x"); }, EBADF},
      {"syncing no descriptor", [] { return sync_file(-1); }, EBADF},
      {"syncing a missing folder", [&] { return sync_folder(dir / "missing"); }, ENOENT},
      {"syncing a file as a folder", [&] { return sync_folder(dir / "plain"); }, ENOTDIR},
      {"closing a descriptor already closed",
       [] {
         // The raw close below leaves the Fd still holding the number, so its own close() is the
         // second one and gets EBADF.
         Fd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
         ::close(fd.get());
         return fd.close();
       },
       EBADF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = c.call();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), system_error_text(c.error));
  }
  // The loop compares against system_error_text itself; one literal text pinned here keeps both
  // sides from being wrong alike.
  EXPECT_EQ(system_error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(read_file(dir / "plain"), "x");
}

TEST(FileIoTest, WritesEveryByteAndSyncs) {
  TempDir dir;
  std::string bytes(3 << 20, '\0');
  // The pattern repeats every 251 bytes, a prime, so a block written at the wrong place shows up:
  // shifted by 4096 bytes, the values no longer match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  Fd fd(::open((dir / "big").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd.valid());
  EXPECT_TRUE(write_all(fd.get(), bytes).has_value());
  // An empty write succeeds and adds nothing; the comparison of the whole file below would show a
  // stray byte.
  EXPECT_TRUE(write_all(fd.get(), "").has_value());
  EXPECT_TRUE(sync_file(fd.get()).has_value());
  EXPECT_TRUE(fd.close().has_value());
  EXPECT_FALSE(fd.valid());
  EXPECT_TRUE(sync_folder(dir.path()).has_value());
  EXPECT_EQ(read_file(dir / "big"), bytes);
}

// A descriptor has one owner at a time and is closed exactly once, by the last one.
TEST(FileIoTest, AnOwnedDescriptorIsClosedOnceByItsLastOwner) {
  const int number = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(number, 0);
  {
    Fd first(number);
    Fd second(std::move(first));
    EXPECT_FALSE(first.valid());
    Fd third;
    third = std::move(second);
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(third.get(), number);
    // The number has changed hands twice by now. A moved-from owner that closed it would fail
    // here.
    EXPECT_TRUE(open_now(number));
  }
  EXPECT_FALSE(open_now(number));
}

// The copy of an unreadable file: a new one beside it, the same one again for the same bytes,
// and an error naming the copy when it cannot be written. The original is never touched.
TEST(FileIoTest, AnUnreadableFileIsKeptOncePerContent) {
  TempDir dir;
  const auto settings = dir / "settings.json";
  ASSERT_TRUE(write_file(settings, "{ not json").has_value());

  const auto first = keep_unreadable_copy(settings, "{ not json");
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_FALSE(first->earlier);
  EXPECT_TRUE(first->path.filename().string().starts_with("settings.json.unreadable-"));
  EXPECT_EQ(read_file(first->path), "{ not json");

  const auto again = keep_unreadable_copy(settings, "{ not json");
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_TRUE(again->earlier);
  EXPECT_EQ(again->path, first->path);

  // The file still holds the first text, so this shows the copy is made from the bytes passed in,
  // not from the file.
  const auto other = keep_unreadable_copy(settings, "[");
  ASSERT_TRUE(other.has_value()) << other.error();
  EXPECT_FALSE(other->earlier);
  EXPECT_NE(other->path, first->path);
  EXPECT_EQ(read_file(other->path), "[");
  // The settings file and two copies: the repeated call added nothing.
  EXPECT_EQ(names_in(dir.path()).size(), 3u);
  EXPECT_EQ(read_file(settings), "{ not json");

  const auto nowhere = keep_unreadable_copy(dir / "missing" / "books.json", "x");
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_TRUE(nowhere.error().starts_with((dir / "missing" / "books.json.unreadable-").string()))
      << nowhere.error();
  EXPECT_TRUE(nowhere.error().ends_with(": No such file or directory")) << nowhere.error();
}

}  // namespace
}  // namespace ledger
