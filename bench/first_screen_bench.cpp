// Launch to first screen of the desktop window, beside a plain WebKitGTK window loading a small
// static page (plain_webkit_window.c), both on an Xvfb display of the bench's own. The two take
// turns, run after run, so a busy machine slows each alike; medians are printed, and the ratio
// of Quorvale's first screen to the plain window's load-finished against the goal of 1.2x.
//
//   first_screen_bench RUNS QUORVALE PLAIN_WINDOW PLAIN_PAGE
//
// Quorvale starts on books holding the starter set of accounts, in a HOME of the bench's own.
// Its first screen is taken at the console line of the page's last start-up command
// ("Fetching config"): the accounts list is drawn from that answer. The line of its first
// command ("Fetching settings") is shown too: from launch to there is the web process's start
// and the page's load, what the plain window's figure holds as well.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoal = 1.2;
constexpr int kWaitSeconds = 120;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output, or -1
};

// Starts argv in a process group of its own (so it and its web processes are stopped together)
// with `env`; its standard output is a pipe when `capture`, else /dev/null. `extra_fd` becomes
// the child's descriptor 3 when set.
std::optional<Child> launch(const std::vector<std::string>& args,
                            const std::vector<std::string>& env, bool capture, int extra_fd = -1) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  if (capture && pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  Child child;
  const int spawned =
      posix_spawn(&child.pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (capture) close(pipe_fds[1]);
  if (spawned != 0) {
    if (capture) close(pipe_fds[0]);
    return std::nullopt;
  }
  child.out = capture ? pipe_fds[0] : -1;
  return child;
}

// Stops the child's whole process group: asked first, then made to.
void stop(Child& child) {
  if (child.pid <= 0) return;
  kill(-child.pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(child.pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(-child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      break;
    }
    usleep(20'000);
  }
  kill(-child.pid, SIGKILL);  // web processes left behind
  if (child.out >= 0) close(child.out);
  child = Child{};
}

// Reads the child's output until each marker has been seen, answering the milliseconds from
// `start` to each, or nothing when the output ends or the wait runs out first.
std::optional<std::vector<double>> wait_for(Child& child, Clock::time_point start,
                                            const std::vector<std::string_view>& markers) {
  std::vector<double> at(markers.size(), -1);
  std::string pending;
  const auto deadline = start + std::chrono::seconds(kWaitSeconds);
  std::size_t found = 0;
  while (found < markers.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{child.out, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(child.out, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    const auto now = Clock::now();
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < markers.size(); ++i) {
      if (at[i] < 0 && pending.find(markers[i]) != std::string::npos) {
        at[i] = std::chrono::duration<double, std::milli>(now - start).count();
        ++found;
      }
    }
  }
  return at;
}

// A whole run of a short command, its standard output answered; nothing when it fails.
std::optional<std::string> output_of(const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
  auto child = launch(args, env, true);
  if (!child) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(child->out, buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(child->out);
  int status = 0;
  waitpid(child->pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// The caller's environment, less what points at the user's own session, with `set` added.
std::vector<std::string> environment(const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view key = entry.substr(0, entry.find('='));
    const bool replaced = std::ranges::any_of(set, [&](const std::string& s) {
      return std::string_view(s).substr(0, s.find('=')) == key;
    });
    if (replaced || key == "DBUS_SESSION_BUS_ADDRESS" || key == "WAYLAND_DISPLAY") continue;
    env.emplace_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// Xvfb on a display number it picks itself; answers the child and ":N".
std::optional<std::pair<Child, std::string>> start_xvfb(const std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  auto xvfb = launch(
      {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1400x1300x24", "-nolisten", "tcp"}, env,
      false, fds[1]);
  close(fds[1]);
  if (!xvfb) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    stop(*xvfb);
    return std::nullopt;
  }
  return std::pair{*xvfb, ":" + number};
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 0;
  const std::string_view runs_text = argc >= 2 ? argv[1] : "";
  std::from_chars(runs_text.data(), runs_text.data() + runs_text.size(), runs);
  if (argc != 5 || runs < 1) {
    std::fprintf(stderr, "usage: first_screen_bench RUNS QUORVALE PLAIN_WINDOW PLAIN_PAGE\n");
    return 2;
  }
  const std::string quorvale = argv[2];
  const std::string plain = argv[3];
  const std::string page = fs::absolute(argv[4]).string();

  char home_template[] = "/tmp/quorvale-first-screen.XXXXXX";
  if (mkdtemp(home_template) == nullptr) return 1;
  const fs::path home = home_template;
  const std::vector<std::string> folders{"XDG_CONFIG_HOME=" + (home / ".config").string(),
                                         "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                         "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                         "XDG_STATE_HOME=" + (home / ".local/state").string(),
                                         "XDG_RUNTIME_DIR=" + (home / ".runtime").string()};
  for (const auto& folder : folders) {
    fs::create_directories(folder.substr(folder.find('=') + 1));
    fs::permissions(folder.substr(folder.find('=') + 1), fs::perms::owner_all);
  }
  std::vector<std::string> set{"HOME=" + home.string(), "NO_AT_BRIDGE=1", "DO_NOT_TRACK=1"};
  set.insert(set.end(), folders.begin(), folders.end());

  int status = 1;
  auto xvfb = start_xvfb(environment(set));
  if (!xvfb) {
    std::fprintf(stderr, "first_screen_bench: Xvfb did not start\n");
  } else {
    // Software rendering: Xvfb has no GPU, and the DMA-BUF renderer needs one.
    set.insert(set.end(), {"DISPLAY=" + xvfb->second, "GDK_BACKEND=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                           "WEBKIT_DISABLE_DMABUF_RENDERER=1"});
    const auto env = environment(set);
    const auto starter = output_of({quorvale, "call", "starter_accounts"}, env);
    const bool books = starter && output_of({quorvale, "call", "new_file",
                                             R"({"name":"Bench","accounts":)" + *starter + "}"},
                                            env);
    if (!books) {
      std::fprintf(stderr, "first_screen_bench: the books could not be created\n");
    } else {
      // One run of each: answers {plain load-finished} or {first command, first screen}.
      const auto time_plain = [&]() -> std::optional<std::vector<double>> {
        const auto start = Clock::now();
        auto child = launch({plain, page}, env, true);
        if (!child) return std::nullopt;
        auto at = wait_for(*child, start, {"load-finished"});
        stop(*child);
        return at;
      };
      const auto time_quorvale = [&]() -> std::optional<std::vector<double>> {
        const auto start = Clock::now();
        auto child = launch({quorvale}, env, true);
        if (!child) return std::nullopt;
        auto at = wait_for(*child, start, {"Fetching settings", "Fetching config"});
        stop(*child);
        return at;
      };
      // One untimed start each: the first pays for reading the programs and libraries.
      bool failed = !time_plain() || !time_quorvale();
      std::vector<double> plain_ms, first_command_ms, first_screen_ms, ratios;
      for (int run = 0; run < runs && !failed; ++run) {
        // Taking turns in both orders, so neither always follows the other's exit.
        std::optional<std::vector<double>> p, q;
        if (run % 2 == 0) {
          p = time_plain();
          q = time_quorvale();
        } else {
          q = time_quorvale();
          p = time_plain();
        }
        if (!p || !q) {
          failed = true;
          break;
        }
        plain_ms.push_back((*p)[0]);
        first_command_ms.push_back((*q)[0]);
        first_screen_ms.push_back((*q)[1]);
        ratios.push_back((*q)[1] / (*p)[0]);
      }
      if (failed) {
        std::fprintf(stderr, "first_screen_bench: a window did not reach its page in %d s\n",
                     kWaitSeconds);
      } else {
        const double ratio = median(ratios);
        std::printf("%-44s %8s\n", "launch to (median of paired runs)", "ms");
        std::printf("%-44s %8.0f\n", "plain WebKitGTK window: load-finished", median(plain_ms));
        std::printf("%-44s %8.0f\n", "quorvale: the page's first command",
                    median(first_command_ms));
        std::printf("%-44s %8.0f\n", "quorvale: first screen", median(first_screen_ms));
        // The verdict is on the paired ratios, each from two starts side by side; the ratio
        // of the medians is shown beside it, as a busy machine can pull the two apart.
        std::printf("ratio of the medians: %.2fx\n", median(first_screen_ms) / median(plain_ms));
        std::printf(
            "first screen / plain window, median of the paired runs: %.2fx (goal <= %.1fx): %s\n",
            ratio, kGoal, ratio <= kGoal ? "PASS" : "FAIL");
        status = 0;
      }
    }
    stop(xvfb->first);
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
