/*
 * Keeps the benchmark report apart from whatever the measured code prints. The constructor saves
 * the real standard output in report_fd_ and points descriptor 1 at /dev/null. run() brings it
 * back while flags are parsed, silences it again, then writes results through a stream on a
 * duplicate of the saved descriptor. Cases have to be registered with add_case before run() is
 * called.
 */
#include "harness.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <ostream>

namespace bench {

Report::Report() {
  std::cout.flush();
  std::fflush(stdout);
  // Asking for 3 or higher keeps the copy off the standard stream numbers, even if one of those is
  // closed.
  report_fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (report_fd_ < 0 || null_fd < 0 || ::dup2(null_fd, STDOUT_FILENO) < 0) {
    std::perror("redirecting standard output");
    std::exit(2);
  }
  ::close(null_fd);
}

Report::~Report() {
  // Flushed before the switch, so measured code's buffered text does not end up in the report.
  std::cout.flush();
  std::fflush(stdout);
  ::dup2(report_fd_, STDOUT_FILENO);
  ::close(report_fd_);
}

int Report::run(int argc, char** argv) {
  // Flag parsing may print (--help), and nothing under test runs during it.
  ::dup2(report_fd_, STDOUT_FILENO);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::fflush(stdout);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDOUT_FILENO);
    ::close(null_fd);
  }
  // The buffer writes through a duplicate, so the saved descriptor stays open for the destructor.
  __gnu_cxx::stdio_filebuf<char> buffer(::fcntl(report_fd_, F_DUPFD_CLOEXEC, 3), std::ios::out);
  std::ostream report(&buffer);
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&report);
  reporter.SetErrorStream(&report);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report.flush();
  benchmark::Shutdown();
  return 0;
}

void add_case(const std::string& name, std::function<void(benchmark::State&)> run, int iterations) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(run))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(iterations);
}

}  // namespace bench
