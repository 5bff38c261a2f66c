// The thread that runs the page's commands, so a long command (a save of large books) never
// holds up the window. Jobs run one at a time in the order they were posted.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvale::shell {

class CommandWorker {
 public:
  using Job = std::function<void()>;

  CommandWorker();
  // Runs every job already posted before the thread ends: a change the user asked for just
  // before closing the window is still saved.
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  void post(Job job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the queue exists
};

}  // namespace quorvale::shell
