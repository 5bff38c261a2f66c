#include "files/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "ledger_test_support.hpp"

namespace files {
namespace {

using ledger::testing_support::names_in;
using ledger::testing_support::read_file;
using ledger::testing_support::TempDir;
using ledger::testing_support::write_file;

ContentWriter pieces(std::vector<std::string> parts) {
  return [parts](FileSink& sink) -> std::expected<void, std::string> {
    for (const auto& part : parts) {
      if (auto written = sink.write(part); !written) return written;
    }
    return {};
  };
}

TEST(AtomicFileTest, WritesAllPiecesAndLeavesNoTemporary) {
  TempDir dir;
  const auto target = dir / "books.json";
  ASSERT_TRUE(write_file_atomically(target, pieces({"{\"a\":", "", "1}"})).has_value());
  EXPECT_EQ(read_file(target), "{\"a\":1}");

  ASSERT_TRUE(write_file_atomically(target, pieces({"second"})).has_value());
  EXPECT_EQ(read_file(target), "second");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"books.json"});
}

// A replaced file keeps its permissions unless the caller names them (the updater's 0755);
// named permissions are exact, whatever the umask.
TEST(AtomicFileTest, PermissionsAreKeptOrExactlyThoseAskedFor) {
  const mode_t umask_before = ::umask(022);
  const struct {
    const char* what;
    std::optional<unsigned> existing;  // none: no file there yet
    std::optional<unsigned> asked;
    unsigned expected;
  } cases[] = {
      {"replaced, kept", 0640, std::nullopt, 0640},
      {"new, umask applied", std::nullopt, std::nullopt, 0644},
      {"replaced, asked", 0644, 0755, 0755},
      {"new, asked beyond the umask", std::nullopt, 0777, 0777},
      {"replaced, asked for less", 0755, 0600, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto target = dir / "file";
    if (c.existing) {
      ASSERT_TRUE(write_file(target, "old").has_value());
      std::filesystem::permissions(target, std::filesystem::perms(*c.existing));
    }
    ASSERT_TRUE(write_file_atomically(
                    target, pieces({"new"}),
                    {.file_system = &posix_file_system(), .mode = c.asked, .before_replacing = {}})
                    .has_value());
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(c.expected));
  }
  ::umask(umask_before);
}

TEST(AtomicFileTest, AWriterFailingPartWayLeavesTheOldFileIntact) {
  TempDir dir;
  const auto target = dir / "books.json";
  const std::string old_content = std::string("old \0 bytes\n", 12);
  ASSERT_TRUE(write_file_atomically(target, pieces({old_content})).has_value());

  const auto result = write_file_atomically(target, [](FileSink& sink) {
    EXPECT_TRUE(sink.write("half of the new ").has_value());
    return std::expected<void, std::string>(std::unexpected("No space left on device"));
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No space left on device");
  EXPECT_EQ(read_file(target), old_content);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"books.json"});
}

TEST(AtomicFileTest, FailuresNameTheReason) {
  TempDir dir;
  const auto missing = write_file_atomically(dir / "no-such-folder" / "books.json", pieces({"x"}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos)
      << missing.error();
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));

  // A folder in the way of the target: the rename fails and the temporary goes away.
  std::filesystem::create_directory(dir / "taken");
  write_file(dir / "taken" / "inside", "keep");
  const auto taken = write_file_atomically(dir / "taken", pieces({"x"}));
  ASSERT_FALSE(taken.has_value());
  EXPECT_NE(taken.error().find("Is a directory"), std::string::npos) << taken.error();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});
  EXPECT_EQ(read_file(dir / "taken" / "inside"), "keep");
}

// A FIFO or a device in the file's place is left alone, directly or behind a link; so is a
// link that never ends.
TEST(AtomicFileTest, NothingButARegularFileIsReplaced) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("pipe", dir / "to-pipe");
  std::filesystem::create_symlink("/dev/null", dir / "to-device");
  std::filesystem::create_symlink("loop-b", dir / "loop-a");
  std::filesystem::create_symlink("loop-a", dir / "loop-b");
  const auto before = names_in(dir.path());
  const struct {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {dir / "pipe", "Cannot replace " + (dir / "pipe").string() + ": it is not a regular file"},
      {dir / "to-pipe", "Cannot replace " + (dir / "pipe").string() + ": it is not a regular file"},
      {dir / "to-device", "Cannot replace /dev/null: it is not a regular file"},
      {dir / "loop-a", "Cannot follow the link " + (dir / "loop-a").string() +
                           ": Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = write_file_atomically(c.path, pieces({"x"}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(names_in(dir.path()), before);
  }
  struct stat pipe {};
  ASSERT_EQ(::stat((dir / "pipe").c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
}

}  // namespace
}  // namespace files
