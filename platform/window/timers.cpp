// Timers.  A timer belongs to a window and an id; starting the same pair again
// replaces it with the new period, counted from now.  Periods have a floor,
// as the platform's clock tick gives them one, so a period of 0 never makes
// the loop spin.
#include <algorithm>

#include "platform/window/window_core.h"

using namespace platform::core;

namespace {
constexpr ULONG kTimerFloorMs = 50;
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  if (findOrFail(hwnd) == nullptr) return 0;
  if (idTimer == 0 || idTimer > 0x7FFF) {
    setError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  ULONG period = std::max(dtTimeout, kTimerFloorMs);
  uint64_t due = platform::windowBackend().now() + period;
  for (Timer& t : coreState().timers) {
    if (t.hwnd == hwnd && t.id == idTimer) {
      t.period = period;
      t.due = due;
      return idTimer;
    }
  }
  coreState().timers.push_back(Timer{hwnd, idTimer, period, due});
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  auto& timers = coreState().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
  if (it == timers.end()) {
    setError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  timers.erase(it);
  // Timers post nothing ahead of time, so no WM_TIMER of this one is left
  // to arrive.
  return TRUE;
}
