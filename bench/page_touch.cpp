// What memory costs on this machine, printed beside the whole-process figures so they can be
// read against another machine's: the cost of touching a fresh 4 KiB page (the kernel's fault,
// zeroing and mapping it) and the speed of writing memory already mapped. A command that loads
// large books is mostly first touches, so its time follows the first number closely.
//   page_touch [MiB]     prints "first_touch_us_per_page first_touch_GBps warm_GBps"
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long mib = argc > 1 ? std::max(16L, std::atol(argv[1])) : 256;
  const auto bytes = static_cast<std::size_t>(mib) << 20;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  double best_first = 0, best_warm = 0;
  for (int round = 0; round < 3; ++round) {
    void* region =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
      std::perror("page_touch");
      return 1;
    }
    // Plain 4 KiB pages, whatever the system's default for large regions: the figure is the
    // cost of the ordinary fault.
    ::madvise(region, bytes, MADV_NOHUGEPAGE);
    auto* p = static_cast<volatile char*>(region);
    auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < bytes; i += page) p[i] = 1;
    const double first = seconds_since(start);
    start = std::chrono::steady_clock::now();
    std::memset(region, 2, bytes);
    const double warm = seconds_since(start);
    ::munmap(region, bytes);
    if (round == 0 || first < best_first) best_first = first;
    if (round == 0 || warm < best_warm) best_warm = warm;
  }
  const double pages = static_cast<double>(bytes / page);
  std::printf("%.2f %.2f %.1f\n", best_first / pages * 1e6,
              static_cast<double>(bytes) / best_first / 1e9,
              static_cast<double>(bytes) / best_warm / 1e9);
  return 0;
}
