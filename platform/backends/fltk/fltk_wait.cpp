// The clock, and the wait for the next event or the next due timer.
#include <FL/Fl.H>
#include <time.h>

#include <algorithm>

#include "platform/backends/fltk/fltk_internal.h"

namespace platform::fltk {

uint64_t FltkBackend::now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

bool FltkBackend::waitForInput(uint64_t deadlineMs) {
  // Pull-downs the core asked for before their frame was shown.
  syncPullDowns(false);
  uint64_t t = now();
  double wait = 1e20;
  if (deadlineMs != UINT64_MAX) wait = deadlineMs > t ? double(deadlineMs - t) / 1000.0 : 0.0;
  // The file chooser and the help viewer are polled, so that even their
  // own dialogs never nest a loop of FLTK's inside the core's.
  Fl::wait(std::min(wait, 0.25));
  pollFileChooser();
  giveFocusWhenMapped();
  return true;
}

}  // namespace platform::fltk
