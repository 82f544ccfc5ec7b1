// State a module keeps for the whole process (the program's records, the
// command history, indexes read from the disk).  The program runs once per
// process and never resets it; tests run it again in the same process.  So
// each module that keeps such state registers, next to it, how to bring it
// back to how a run begins, and one call resets them all: nothing is listed
// far from where it lives, and a new module's state cannot be forgotten.
#pragma once

#include <vector>

namespace platform {

using RunStateReset = void (*)();

inline std::vector<RunStateReset>& runStateResets() {
  static std::vector<RunStateReset> resets;
  return resets;
}

// Registers reset; meant for a namespace-scope initialiser beside the state:
//   const bool historyResets = platform::registerRunStateReset([] { ... });
inline bool registerRunStateReset(RunStateReset reset) {
  runStateResets().push_back(reset);
  return true;
}

// Every registered reset.  Each one touches its own module's state only, so
// their order, which is that of static initialisation, does not matter.
inline void resetRunState() {
  for (RunStateReset reset : runStateResets()) reset();
}

}  // namespace platform
