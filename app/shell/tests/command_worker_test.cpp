#include "command_worker.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace quorvale::shell {
namespace {

// Commands run one at a time in the order the page sent them, off the posting thread, and a
// command still queued when the window closes is run, not lost.
TEST(CommandWorker, RunsEveryJobInOrderOffTheCallersThreadBeforeItEnds) {
  std::vector<int> ran;
  std::mutex ran_mutex;
  bool on_caller_thread = false;
  const auto caller = std::this_thread::get_id();
  {
    CommandWorker worker;
    for (int i = 0; i < 200; ++i) {
      worker.post([&, i] {
        const std::lock_guard lock(ran_mutex);
        if (std::this_thread::get_id() == caller) on_caller_thread = true;
        ran.push_back(i);
      });
    }
  }
  ASSERT_EQ(ran.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
  EXPECT_FALSE(on_caller_thread);
}

}  // namespace
}  // namespace quorvale::shell
