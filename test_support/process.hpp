// A program run as a child process, as a user or a script would run it: its arguments, its
// environment and its standard input given, its standard output and error collected.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/temp_dir.hpp"

namespace test_support {

struct Launch {
  std::vector<std::string> argv;  // the program's path first
  // Every variable ("NAME=value"); none: this process's own environment.
  std::optional<std::vector<std::string>> environment;
  std::string input;  // standard input
};

struct Finished {
  int status = -1;  // the exit status; -1 when a signal ended it or it never started
  std::string out;
  std::string err;
};

// Output goes to files, which never fill up and block the program as an unread pipe would.
// A program still running at the end is killed.
class Process {
 public:
  explicit Process(const Launch& launch);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::string out() const;  // standard output so far
  std::string err() const;  // standard error so far

  // Waits until standard output is `ready`, or the program has ended; whether it is ready.
  bool wait_for_output(const std::function<bool(std::string_view out)>& ready);
  // ... until standard output holds `text`.
  bool wait_for_output(std::string_view text);

  // Waits for the program to end.
  Finished finish();
  // Sends `signal` and waits for the program to end.
  Finished stop(int signal = SIGTERM);

 private:
  bool ended();  // collects the exit status of a program that has ended, without waiting

  TempDir files_{"quorvale-process"};
  pid_t pid_ = -1;
  std::optional<int> status_;  // once the program has ended
};

// Runs the program to its end.
Finished run(const Launch& launch);

}  // namespace test_support
