// Start-up cost of whole processes: each program is started again and again, its output
// discarded, and its CPU time (user + system, as wait4 reports it for the child) collected.
// The programs take turns, so a busy machine slows each alike; medians are printed.
//
//   startup_bench RUNS QUORVALE EMPTY [LEDGER]
//
// QUORVALE is the executable (run as `QUORVALE call about`), EMPTY a program that does nothing,
// LEDGER the `ledger` program (run as `LEDGER --version`), when installed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Program {
  std::string label;
  std::vector<std::string> argv;
  std::vector<double> cpu_ms;
};

double milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The child's user + system time in milliseconds, or nothing when it could not run or failed.
std::optional<double> cpu_of_one_start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

const char* verdict(bool met) { return met ? "PASS" : "FAIL"; }

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  const std::string_view runs_text = argc >= 2 ? argv[1] : "";
  std::from_chars(runs_text.data(), runs_text.data() + runs_text.size(), runs);
  if (argc < 4 || argc > 5 || runs < 1) {
    std::fprintf(stderr, "usage: startup_bench RUNS QUORVALE EMPTY [LEDGER]\n");
    return 2;
  }
  std::vector<Program> programs{{"quorvale call about", {argv[2], "call", "about"}, {}},
                                {"empty C program", {argv[3]}, {}}};
  if (argc == 5) programs.push_back({"ledger --version", {argv[4], "--version"}, {}});

  // One untimed start each: the first start of a program pays for reading it from disk, and
  // Quorvale's first start writes its settings.
  for (auto& program : programs) {
    if (!cpu_of_one_start(program.argv)) {
      std::fprintf(stderr, "startup_bench: `%s` did not run\n", program.label.c_str());
      return 1;
    }
  }
  for (int run = 0; run < runs; ++run) {
    for (auto& program : programs) {
      if (auto cpu = cpu_of_one_start(program.argv)) program.cpu_ms.push_back(*cpu);
    }
  }

  for (const auto& program : programs)
    std::printf("%-22s %8.2f ms CPU per start (median of %zu)\n", program.label.c_str(),
                median(program.cpu_ms), program.cpu_ms.size());
  const double quorvale = median(programs[0].cpu_ms);
  const double empty = median(programs[1].cpu_ms);
  const double against_empty = 3 * empty + 5;
  std::printf("goal: call about <= 3 x empty + 5 ms = %.2f ms: %s\n", against_empty,
              verdict(quorvale <= against_empty));
  if (programs.size() == 3) {
    const double against_ledger = median(programs[2].cpu_ms) / 4;
    std::printf("goal: call about <= ledger --version / 4 = %.2f ms: %s\n", against_ledger,
                verdict(quorvale <= against_ledger));
  } else {
    std::printf(
        "goal: call about <= ledger --version / 4: not measured (ledger is not installed)\n");
  }
  return 0;
}
