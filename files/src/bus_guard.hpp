// Inside the files library: turns the fault of reading a mapped page its file no longer has
// (SIGBUS, once another program cut the file short) into zeros the reader can step over, for the
// ranges it is told to watch. Faults anywhere else go to whatever handled them before.
#pragma once

#include <cstddef>

namespace files::detail {

// Watches [begin, end) (whole pages of a file mapping); the slot, or -1 when every slot is taken.
int watch_mapped_range(char* begin, char* end);
// Stops watching: call before unmapping the range.
void stop_watching(int slot);
// A fault in the slot's range was caught, so part of it now reads as zeros.
bool range_was_cut(int slot);

}  // namespace files::detail
