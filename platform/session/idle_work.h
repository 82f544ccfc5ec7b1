// What the session service does while the program is idle, for a backend
// with an event loop: the desktop entries' index is built there, a slice at
// a time, rather than inside the start that first needs it.
#pragma once

#include <cstdint>

namespace platform {

// From now on the index is built only by doSessionIdleWork.
void startSessionIdleWork();
// Whether there is work for the next idle moment.
bool sessionIdleWorkPending();
// Works on for about budgetMicroseconds.
void doSessionIdleWork(uint64_t budgetMicroseconds);

}  // namespace platform
