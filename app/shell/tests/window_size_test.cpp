/*
 * Checks from a table that fit_window() takes the smaller of the wanted and the available size.
 */
#include "window_size.hpp"

#include <gtest/gtest.h>

namespace quorvale::shell {
namespace {

TEST(WindowSize, OpensAtItsSizeWhereItFitsAndIsClampedOtherwise) {
  // Width and height are fitted separately. Zero or less counts as unknown and keeps the wanted
  // size: {900, -1} gives 900 by 1200.
  static const struct {
    const char* screen;
    WindowSize work_area;
    WindowSize expected;
  } cases[] = {
      {"roomy", {1920, 1160}, {1025, 1160}},
      {"exactly the window", {1025, 1200}, {1025, 1200}},
      {"taller than the window", {2560, 1400}, {1025, 1200}},
      {"laptop 1366x768 less a panel", {1366, 740}, {1025, 740}},
      {"small 800x600", {800, 600}, {800, 600}},
      {"unknown work area", {0, 0}, {1025, 1200}},
      {"unknown height", {900, -1}, {900, 1200}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_window({1025, 1200}, c.work_area), c.expected) << c.screen;
  }
}

}  // namespace
}  // namespace quorvale::shell
