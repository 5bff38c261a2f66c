/*
 * Starts a program with its three standard streams tied to files in a temporary folder, and
 * collects its exit status. The constructor leaves pid_ at -1 when the program could not be
 * started, and started() reports that. Whichever of ended and finish reaps the child first stores
 * status_; after that the pid is neither waited for nor signalled, as the system may have given it
 * to another process.
 */
#include "test_support/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "test_support/files.hpp"

extern char** environ;

namespace test_support {

namespace {

// The pointers lead into words, which must outlive the result and stay unchanged; the closing null
// marks the end for the system call.
std::vector<char*> pointers_to(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Process::Process(const Launch& launch) {
  const auto in = files_ / "in", out = files_ / "out", err = files_ / "err";
  if (!write_file(in, launch.input)) return;
  std::vector<std::string> argv_words = launch.argv;
  if (argv_words.empty()) return;
  std::vector<std::string> environment_words =
      launch.environment.value_or(std::vector<std::string>{});
  const std::vector<char*> argv = pointers_to(argv_words);
  const std::vector<char*> envp = pointers_to(environment_words);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // An empty environment list gives the child no variables, unlike an absent one, which passes on
  // this process's own.
  if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(),
                    launch.environment ? envp.data() : environ) != 0) {
    // A failed posix_spawn may leave any value in pid_, and started() relies on it.
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
  // stop also waits, so the program has been reaped before files_ is removed.
  if (pid_ > 0 && !status_) stop(SIGKILL);
}

std::string Process::out() const { return read_file(files_ / "out"); }

std::string Process::err() const { return read_file(files_ / "err"); }

bool Process::ended() {
  if (status_) return true;
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = ::waitpid(pid_, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == 0) return false;
  status_ = reaped == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool Process::wait_for_output(const std::function<bool(std::string_view out)>& ready) {
  if (!started()) return false;
  for (;;) {
    // Asked once more after the end, so output written just before it counts.
    const bool over = ended();
    if (ready(out())) return true;
    if (over) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Process::wait_for_output(std::string_view text) {
  return wait_for_output([text](std::string_view out) { return out.find(text) != out.npos; });
}

Finished Process::finish() {
  if (started() && !status_) {
    int status = 0;
    pid_t reaped = 0;
    do {
      reaped = ::waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    status_ = reaped == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return Finished{status_.value_or(-1), out(), err()};
}

Finished Process::stop(int signal) {
  if (started() && !status_) ::kill(pid_, signal);
  return finish();
}

// The temporary Process lives until finish has read the output into the result, and then removes
// its files.
Finished run(const Launch& launch) { return Process(launch).finish(); }

}  // namespace test_support
