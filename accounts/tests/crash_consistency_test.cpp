// Saves killed at random moments (kill -9) leave the books file exactly as it was before the
// save or exactly as the save wrote it, never anything else. The short form runs with the
// other tests; scripts/crash-test runs the long form by setting
//   QUORVALE_CRASH_ROUNDS        kills (default 20)
//   QUORVALE_CRASH_TRANSACTIONS  transactions in the books (default 20000)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"
#include "ledger_test_support.hpp"

namespace ledger {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

std::size_t setting(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

// The temporaries of saves of `file_name` in `folder`.
std::vector<std::filesystem::path> temporaries_in(const std::filesystem::path& folder,
                                                  std::string_view file_name) {
  const std::string prefix = "." + std::string(file_name) + ".tmp-";
  std::vector<std::filesystem::path> found;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().filename().string().starts_with(prefix)) found.push_back(item.path());
  }
  return found;
}

// The name that tells save number `save` of a round apart from every other save.
std::string save_name(std::size_t round, std::size_t save) {
  return "Round " + std::to_string(round) + " save " + std::to_string(save);
}

TEST(CrashConsistencyTest, AKilledSaveLeavesTheOldOrTheNewBooks) {
  const std::size_t rounds = setting("QUORVALE_CRASH_ROUNDS", 20);
  const std::size_t size = setting("QUORVALE_CRASH_TRANSACTIONS", 20000);
  TempDir dir;
  const auto path = dir / "books.json";
  Books books = testing_support::many_transactions(size, "Start");

  // One save, timed, only spreads the kills over the length of a save; no outcome depends on it.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(save_books(path, books).has_value());
  const auto save_time = std::chrono::steady_clock::now() - started;
  std::mt19937_64 random(std::random_device{}());
  std::uniform_int_distribution<std::int64_t> moment(
      0, 3 * std::chrono::duration_cast<std::chrono::microseconds>(save_time).count() / 2);

  std::string in_file = "Start";  // the name of the books the file holds
  std::size_t in_place = 0;       // kills that came after a save's rename
  std::size_t temporaries = 0;    // kills that left a temporary (before the rename)
  for (std::size_t round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the books again and again, one byte down the pipe after each finished save.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(done[0]);
      for (std::size_t save = 0;; ++save) {
        books.name = save_name(round, save);
        if (!save_books(path, books)) ::_exit(1);
        const char tick = 1;
        if (::write(done[1], &tick, 1) != 1) ::_exit(1);
      }
    }
    ::close(done[1]);
    // Killed at a random moment, mostly inside its first or second save.
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "a save failed: " << status;
    std::size_t finished = 0;
    char tick = 0;
    for (ssize_t got; (got = ::read(done[0], &tick, 1)) > 0;) ++finished;
    ::close(done[0]);

    // Save number `finished` was under way: before its rename the file holds what was there
    // before it, the previous save or (none finished) what the round began with.
    const auto loaded = load_books_strict(path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    const std::string before = finished == 0 ? in_file : save_name(round, finished - 1);
    const std::string under_way = save_name(round, finished);
    ASSERT_TRUE(loaded->name == before || loaded->name == under_way) << loaded->name;
    if (loaded->name == under_way) ++in_place;
    in_file = loaded->name;
    books.name = loaded->name;
    EXPECT_TRUE(read_file(path) == to_json(books)) << "the file is not exactly " << books.name;

    // A killed save leaves at most its own temporary behind. Removing stale temporaries is
    // the next open's work; here they go so that long runs do not fill the disk.
    const auto left = temporaries_in(dir.path(), "books.json");
    EXPECT_LE(left.size(), 1u);
    temporaries += left.size();
    for (const auto& temporary : left) std::filesystem::remove(temporary);
  }
  RecordProperty("kills_after_the_rename", static_cast<int>(in_place));
  RecordProperty("temporaries_left_by_kills", static_cast<int>(temporaries));
}

}  // namespace
}  // namespace ledger
