// A lock that cannot be taken guards nothing, so the books are never written without it: a lock
// file made unusable in any way, or a file system whose flock fails, refuses every change with
// the reason, from the command line and in a running process alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "books_file/books_lock.hpp"
#include "files/file_io.hpp"
#include "test_support/fault_file_system.hpp"
#include "testing/test_home.hpp"

namespace quorvale::testing {
namespace {

constexpr const char* kCash =
    R"({"account":{"name":"Cash","account_type":"Asset","starting_balance":"0"}})";

// A regular lock file this process cannot open: immutable where it may set that (as root, who
// passes any permission check), otherwise without any permission (another user's mode 600
// file reads the same). The errno opening it gives.
int make_unopenable(const fs::path& path) {
  EXPECT_TRUE(write_file(path, "").has_value());
  const files::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  int flags = 0;
  if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0) {
    flags |= FS_IMMUTABLE_FL;
    if (::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0) return EPERM;
  }
  ::chmod(path.c_str(), 0);
  return EACCES;
}

// Lets the folder be removed after the test.
void make_removable(const fs::path& path) {
  const files::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  int flags = 0;
  if (fd.valid() && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
      (flags & FS_IMMUTABLE_FL) != 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags);
  }
}

class UnusableLockTest : public TempHome {
 protected:
  void TearDown() override {
    make_removable(lock_file());
    TempHome::TearDown();
  }

  fs::path books_file() const { return data_dir() / "household.json"; }
  fs::path lock_file() const { return data_dir() / ".household.json.lock"; }

  // Household books with one account, closed again (recorded as the last books).
  void household() {
    new_books();
    ok("add_account",
       R"({"account":{"name":"Bank","account_type":"Asset","starting_balance":"0"}})");
    stop();
  }
};

TEST_F(UnusableLockTest, EveryUnusableLockFileRefusesTheChangeWithTheReason) {
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& lock, const fs::path& home)> make;  // the reason
  };
  const Case cases[] = {
      {"a dangling symbolic link",
       [](const fs::path& lock, const fs::path& home) {
         fs::create_symlink(home / "nowhere", lock);
         return files::system_error_text(ELOOP);
       }},
      {"a symbolic link to /dev/null",
       [](const fs::path& lock, const fs::path&) {
         fs::create_symlink("/dev/null", lock);
         return files::system_error_text(ELOOP);
       }},
      {"a symbolic link to a regular file",
       [](const fs::path& lock, const fs::path& home) {
         EXPECT_TRUE(write_file(home / "elsewhere.lock", "").has_value());
         fs::create_symlink(home / "elsewhere.lock", lock);
         return files::system_error_text(ELOOP);
       }},
      {"a folder",
       [](const fs::path& lock, const fs::path&) {
         fs::create_directory(lock);
         return files::system_error_text(EISDIR);
       }},
      {"a FIFO",
       [](const fs::path& lock, const fs::path&) {
         EXPECT_EQ(::mkfifo(lock.c_str(), 0600), 0);
         return std::string("not a regular file");
       }},
      {"a file that cannot be opened",
       [](const fs::path& lock, const fs::path&) {
         return files::system_error_text(make_unopenable(lock));
       }},
  };
  household();
  const std::string books = read_file(books_file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_removable(lock_file());
    std::error_code ignored;
    fs::remove_all(lock_file(), ignored);
    const std::string message = cannot_lock_message(lock_file(), c.make(lock_file(), home()));

    const Finished refused = test_support::run(executable({"call", "add_account", kCash}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err == message + "\n") << refused.err;

    // A window or server starts without the books and says why; changes have nowhere to go.
    start();
    EXPECT_EQ(repo().start_notice, message);
    EXPECT_TRUE(fails("add_account", kCash)
                    .ends_with("no books file is open; create new books "
                               "or open a books file"));
    // Opening them on request is refused the same way.
    EXPECT_EQ(fails("load_file", R"({"path":")" + books_file().string() + R"("})"), message);
    stop();
    EXPECT_EQ(read_file(books_file()), books) << "never written without the lock";
  }
}

TEST_F(UnusableLockTest, AFileSystemWhoseLocksFailRefusesTheBooks) {
  household();
  const std::string books = read_file(books_file());
  test_support::FaultFileSystem no_locks;
  no_locks.fail_every("lock", ENOLCK);
  const auto refused = BooksLock::acquire(books_file(), std::chrono::milliseconds(0), no_locks);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Cannot lock the books file: " + lock_file().string() + ": " +
                                 files::system_error_text(ENOLCK));

  // Other books open here stay open, locked and saved to when the next books cannot be locked.
  start();
  ok("new_file", R"({"name":"Other"})");
  repo().file_system = &no_locks;
  EXPECT_EQ(fails("load_file", R"({"path":")" + books_file().string() + R"("})"), refused.error());
  EXPECT_EQ(repo().config.last_file.path, (data_dir() / "other.json").string());
  ok("add_account", kCash);
  EXPECT_NE(read_file(data_dir() / "other.json").find("Cash"), std::string::npos);
  EXPECT_EQ(read_file(books_file()), books);
}

}  // namespace
}  // namespace quorvale::testing
