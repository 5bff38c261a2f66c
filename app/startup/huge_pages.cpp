#include "startup/huge_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "console/console.hpp"

namespace quorvale {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHugePage = 2 * kMiB;
constexpr std::string_view kHugePagesTunable = "glibc.malloc.hugetlb";

// Microseconds to touch every 4 KiB page of `bytes` at `region` for the first time.
double touch_us(char* region, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  auto* p = reinterpret_cast<volatile char*>(region);
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < bytes; i += page) p[i] = 1;
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

// A fresh region of `bytes` aligned to a huge page, with the advice given, and what touching it
// costs per MiB; none when the system gives no memory.
std::optional<double> touch_us_per_mib(std::size_t bytes, int advice) {
  const std::size_t mapped = bytes + kHugePage;
  void* region =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return std::nullopt;
  const auto at = reinterpret_cast<std::uintptr_t>(region);
  char* aligned = reinterpret_cast<char*>((at + kHugePage - 1) & ~(kHugePage - 1));
  ::madvise(aligned, bytes, advice);
  const double us = touch_us(aligned, bytes);
  ::munmap(region, mapped);
  return us / static_cast<double>(bytes / kMiB);
}

}  // namespace

FirstTouchCost measure_first_touch() {
  FirstTouchCost cost;
  // The better of two tries each: a measurement is only ever disturbed upwards.
  for (int round = 0; round < 2; ++round) {
    const auto small = touch_us_per_mib(kMiB, MADV_NOHUGEPAGE);
    const auto huge = touch_us_per_mib(kHugePage, MADV_HUGEPAGE);
    if (!small || !huge) return {};
    if (round == 0 || *small < cost.small_pages_us_per_mib) cost.small_pages_us_per_mib = *small;
    if (round == 0 || *huge < cost.huge_pages_us_per_mib) cost.huge_pages_us_per_mib = *huge;
  }
  return cost;
}

bool huge_pages_pay(const FirstTouchCost& cost) {
  // Where huge pages are not given (switched off, or no free 2 MiB) the two cost the same.
  return cost.small_pages_us_per_mib > 0 &&
         cost.huge_pages_us_per_mib < 0.5 * cost.small_pages_us_per_mib;
}

std::optional<std::string> tunables_with_huge_pages(const char* current) {
  const std::string_view now = current ? current : "";
  if (now.find(kHugePagesTunable) != std::string_view::npos) return std::nullopt;
  std::string tunables(now);
  if (!tunables.empty()) tunables += ':';
  tunables += kHugePagesTunable;
  tunables += "=1";
  return tunables;
}

void start_again_with_huge_pages_if_they_pay(const std::filesystem::path& books, char** argv,
                                             std::ostream& console) {
  std::error_code error;
  const auto size = std::filesystem::file_size(books, error);
  if (error || size < kHugePagesFrom) return;
  const char* current = std::getenv("GLIBC_TUNABLES");
  const auto tunables = tunables_with_huge_pages(current);
  if (!tunables) return;
  const FirstTouchCost cost = measure_first_touch();
  const bool pay = huge_pages_pay(cost);
  char line[160];
  std::snprintf(
      line, sizeof line,
      "memory: a first touch costs %.0f us per MiB in 4 KiB pages, %.0f in huge pages: %s",
      cost.small_pages_us_per_mib, cost.huge_pages_us_per_mib,
      pay ? "starting again with huge pages" : "4 KiB pages");
  console_line(console, line);
  if (!pay) return;
  const std::optional<std::string> before =
      current ? std::optional<std::string>(current) : std::nullopt;
  if (::setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not started again: go on as this process, with the environment as it was.
  if (before) {
    ::setenv("GLIBC_TUNABLES", before->c_str(), 1);
  } else {
    ::unsetenv("GLIBC_TUNABLES");
  }
}

}  // namespace quorvale
