// The size the main window opens at: its own size on a screen with room for it, no larger than
// the monitor's work area otherwise (a 1200-pixel tall window on a 768-pixel screen would put
// its foot out of reach).
#pragma once

namespace quorvale::shell {

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// `wanted`, each side clamped to `work_area`; a work area side that is not positive is unknown
// and leaves that side as wanted.
WindowSize fit_window(WindowSize wanted, WindowSize work_area);

}  // namespace quorvale::shell
