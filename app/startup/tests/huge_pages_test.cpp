#include "startup/huge_pages.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// The variable glibc reads at start: huge pages are added to what is there, and never asked for
// over a setting of them already made (by the user, or by this program's first start).
TEST(HugePagesTest, TheTunableJoinsWhatIsSetAndNeverOverridesIt) {
  static const struct {
    const char* current;
    std::optional<std::string> expected;
  } cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", std::nullopt},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current ? c.current : "(unset)");
    EXPECT_EQ(tunables_with_huge_pages(c.current), c.expected);
  }
}

TEST(HugePagesTest, OnlyAClearGainCounts) {
  static const struct {
    FirstTouchCost cost;
    bool pays;
  } cases[] = {
      {{3600, 150}, true},    // a virtual machine's dear faults
      {{60, 55}, false},      // cheap faults: zeroing 2 MiB at a time gains nothing
      {{3600, 3600}, false},  // no huge pages given
      {{0, 0}, false},        // nothing measured
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost.small_pages_us_per_mib);
    EXPECT_EQ(huge_pages_pay(c.cost), c.pays);
  }
  // Whatever this machine is, its measurement is of real touches.
  const FirstTouchCost here = measure_first_touch();
  EXPECT_GT(here.small_pages_us_per_mib, 0);
  EXPECT_GT(here.huge_pages_us_per_mib, 0);
}

}  // namespace
}  // namespace quorvale
