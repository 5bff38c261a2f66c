// What a save promises when the power goes off, which kill -9 cannot test (the kernel's page
// cache survives a killed process): a save that answered success is on disk whole, file and
// name both; a save that failed at any one call leaves the books from before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ledger/book_repo.hpp"
#include "ledger/json.hpp"
#include "ledger/unreadable_copy.hpp"
#include "ledger_test_support.hpp"
#include "test_support/fault_file_system.hpp"

namespace ledger {
namespace {

using test_support::FaultFileSystem;
using testing_support::many_transactions;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* kBooks = "books.json";

std::string old_text() { return to_json(many_transactions(3, "Before")); }
const Books& new_books_value() {
  static const Books books = many_transactions(200, "After");
  return books;
}
std::string new_text() { return to_json(new_books_value()); }

// Every way the ledger puts books or their bytes on disk, each to one file in `dir`.
struct Writer {
  const char* what;
  const char* file;  // the file it writes, in the folder
  bool replaces;     // an old file is there first
  std::function<bool(const std::filesystem::path& dir, files::FileSystem&)> write;
  std::function<std::string()> expected;
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"a save over the books", kBooks, true,
       [](const std::filesystem::path& dir, files::FileSystem& file_system) {
         SaveBooks how;
         how.file_system = &file_system;
         return save_books(dir / kBooks, new_books_value(), how).has_value();
       },
       new_text},
      {"new books", kBooks, false,
       [](const std::filesystem::path& dir, files::FileSystem& file_system) {
         return new_books(dir / kBooks, new_books_value(), file_system).has_value();
       },
       new_text},
  };
  return all;
}

TEST(PowerLossTest, WhatASaveAnsweredAsDoneSurvivesAPowerLoss) {
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.what);
    TempDir dir;
    if (writer.replaces) {
      ASSERT_TRUE(write_file(dir / writer.file, old_text()).has_value());
    }
    FaultFileSystem file_system;
    ASSERT_TRUE(writer.write(dir.path(), file_system));
    file_system.lose_unsynced();
    const std::string after = read_file(dir / writer.file);
    EXPECT_TRUE(after == writer.expected())
        << after.size() << " bytes instead of the " << writer.expected().size() << " saved: "
        << "the file's bytes and its name must both have reached the disk";
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{writer.file});
  }
}

TEST(PowerLossTest, AKeptCopyOfUnreadableBooksSurvivesAPowerLoss) {
  TempDir dir;
  const std::string unreadable = "{\"name\": \"half a document";
  ASSERT_TRUE(write_file(dir / kBooks, unreadable).has_value());
  FaultFileSystem file_system;
  const auto copy = keep_unreadable_copy(dir / kBooks, unreadable, file_system);
  ASSERT_TRUE(copy.has_value()) << copy.error();
  file_system.lose_unsynced();
  EXPECT_EQ(read_file(copy->path), unreadable);
}

// Each call of a save fails in turn. A failed save leaves the old file and no temporary; after
// a power loss the file is always the old or the new one whole, and the new one whenever the
// save answered success (a failed folder sync, which comes after the new file is in place and
// is not reported, may leave either).
TEST(PowerLossTest, ASaveFailingAtAnyCallLeavesTheOldOrTheNewBooksWhole) {
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.what);
    std::size_t calls = 0;
    {
      TempDir dir;
      if (writer.replaces) {
        ASSERT_TRUE(write_file(dir / writer.file, old_text()).has_value());
      }
      FaultFileSystem counting;
      ASSERT_TRUE(writer.write(dir.path(), counting));
      calls = counting.calls().size();
      for (const std::string kind : {"create_exclusive", "append", "sync", "sync_folder"}) {
        EXPECT_NE(std::ranges::find(counting.calls(), kind), counting.calls().end()) << kind;
      }
    }
    for (std::size_t n = 1; n <= calls; ++n) {
      TempDir dir;
      const std::string before = writer.replaces ? old_text() : "";
      if (writer.replaces) {
        ASSERT_TRUE(write_file(dir / writer.file, before).has_value());
      }
      FaultFileSystem file_system;
      file_system.fail_call(static_cast<int>(n));
      const bool saved = writer.write(dir.path(), file_system);
      const std::string failed_kind = file_system.calls()[n - 1];
      SCOPED_TRACE("call " + std::to_string(n) + " (" + failed_kind + ") fails");
      const bool only_the_name_unsure = failed_kind == "sync_folder";
      if (!saved) {
        EXPECT_FALSE(only_the_name_unsure && writer.replaces) << "reported after the rename";
        const std::vector<std::string> left =
            writer.replaces ? std::vector<std::string>{writer.file} : std::vector<std::string>{};
        EXPECT_EQ(names_in(dir.path()), left) << "no temporary, no half file";
        if (writer.replaces) {
          EXPECT_TRUE(read_file(dir / writer.file) == before);
        }
      }
      file_system.lose_unsynced();
      const std::string after =
          std::filesystem::exists(dir / writer.file) ? read_file(dir / writer.file) : std::string();
      if (saved && !only_the_name_unsure) {
        EXPECT_TRUE(after == writer.expected()) << after.size() << " bytes";
      } else {
        EXPECT_TRUE(after == before || after == writer.expected()) << after.size() << " bytes";
      }
    }
  }
}

}  // namespace
}  // namespace ledger
