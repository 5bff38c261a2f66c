/*
 * Queues jobs under a mutex and runs them on one thread: post() appends and wakes run(), which
 * takes jobs from the front until stopping_ is set and the queue is empty.
 */
#include "command_worker.hpp"

#include <utility>

namespace quorvale::shell {

CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommandWorker::post(Job job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void CommandWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Called with the mutex released, so post() never waits for a running job.
    job();
  }
}

}  // namespace quorvale::shell
