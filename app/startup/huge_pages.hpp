// Large books are loaded mostly into memory the process touches for the first time. Where the
// fault on a fresh 4 KiB page is dear (a virtual machine whose every fault passes through its
// hypervisor costs 10 to 50 us a page) glibc's huge pages take a load of large books to about
// half; where faults are cheap they add the zeroing of 2 MiB at a time and gain nothing. Which
// it is here is measured, and only for books large enough for it to matter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace quorvale {

// From this size on a books file's load is long enough to be worth a measurement and a new start.
inline constexpr std::uint64_t kHugePagesFrom = std::uint64_t{16} << 20;

// The cost of first touches measured here, per MiB: 4 KiB pages, and huge pages where the
// system gives them.
struct FirstTouchCost {
  double small_pages_us_per_mib = 0;
  double huge_pages_us_per_mib = 0;
};
FirstTouchCost measure_first_touch();

// Whether huge pages pay by that measurement: they must touch memory clearly faster.
bool huge_pages_pay(const FirstTouchCost& cost);

// The GLIBC_TUNABLES value that asks glibc's malloc for huge pages, added to `current` (the
// variable's value, if any); none when `current` already says anything of huge pages, as the
// user's own setting or this process's first start did.
std::optional<std::string> tunables_with_huge_pages(const char* current);

// Starts this program again in place of this process, with the same words and glibc's huge pages,
// when the books file at `books` is large and the measurement says they pay. Returns when it does
// not (small books, a setting already made, or the new start could not be made). The
// measurement goes to `console` either way.
void start_again_with_huge_pages_if_they_pay(const std::filesystem::path& books, char** argv,
                                             std::ostream& console);

}  // namespace quorvale
