// The SIGBUS handler behind mapped texts. A fault inside a watched range means the file was cut
// short under the mapping: the range from the faulting page to its end is replaced by zero pages
// (a fresh anonymous mapping over the same addresses), the slot is marked, and the faulting read
// is retried and reads zeros. The reader finishes with a text that is wrong, and its owner,
// asking cut_short() afterwards, reports a changed file instead of the process dying.
//
// The handler touches only lock-free atomics and makes one system call, so it is safe wherever
// the fault lands.
#include "bus_guard.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace files::detail {

namespace {

struct Slot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
  std::atomic<bool> taken{false};
};

// A process maps few texts at once (a load, perhaps a second one beside it in the server).
constexpr int kSlots = 16;
Slot slots[kSlots];
std::atomic<std::uintptr_t> page_mask{0};
struct sigaction previous {};

void on_bus_error(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : slots) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (address < begin || address >= end) continue;
    const std::uintptr_t page = address & page_mask.load(std::memory_order_relaxed);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    slot.cut.store(true, std::memory_order_release);
    return;
  }
  // Not a watched page: what would have happened without this handler.
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // The default (end the process, with a core): put it back, and the retried read faults again.
  ::sigaction(SIGBUS, &previous, nullptr);
}

void install_once() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    page_mask.store(~(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)) - 1));
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
  });
}

}  // namespace

int watch_mapped_range(char* begin, char* end) {
  install_once();
  for (int i = 0; i < kSlots; ++i) {
    bool free = false;
    if (!slots[i].taken.compare_exchange_strong(free, true)) continue;
    slots[i].cut.store(false);
    // The range counts only once its end is set, and stops counting as soon as the end goes.
    slots[i].begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
    slots[i].end.store(reinterpret_cast<std::uintptr_t>(end), std::memory_order_release);
    return i;
  }
  return -1;
}

void stop_watching(int slot) {
  if (slot < 0) return;
  slots[slot].end.store(0, std::memory_order_release);
  slots[slot].begin.store(0, std::memory_order_release);
  slots[slot].taken.store(false, std::memory_order_release);
}

bool range_was_cut(int slot) {
  return slot >= 0 && slots[slot].cut.load(std::memory_order_acquire);
}

}  // namespace files::detail
