/*
 * Caps each side separately, so 1000x1200 wanted in a 1366x768 area gives 1000x768 with no scaling
 * to keep proportions.
 */
#include "window_size.hpp"

#include <algorithm>

namespace quorvale::shell {
namespace {

int fit_side(int wanted, int room) { return room > 0 ? std::min(wanted, room) : wanted; }

}  // namespace

WindowSize fit_window(WindowSize wanted, WindowSize work_area) {
  return WindowSize{fit_side(wanted.width, work_area.width),
                    fit_side(wanted.height, work_area.height)};
}

}  // namespace quorvale::shell
