// One whole process measured from outside: runs the command with its output discarded and
// prints "wall_ms cpu_ms peak_kb" (elapsed time, user + system time, and the child's peak
// resident memory from getrusage's ru_maxrss). Exits with the command's status.
//   child_usage COMMAND [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: child_usage COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("child_usage");
    return 2;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("child_usage");
    return 2;
  }
  const auto wall = std::chrono::steady_clock::now() - start;
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000L + t.tv_usec / 1000L; };
  std::printf(
      "%ld %ld %ld\n",
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()),
      ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
