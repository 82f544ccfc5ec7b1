// What the session service does while the program is idle, for a backend
// with an event loop: the desktop entries' index is built there, a slice at
// a time, rather than inside the start that first needs it, and the standby
// process the next start runs in is made.
#pragma once

#include <cstdint>

namespace platform {

// From now on the index is built only by doSessionIdleWork.
void startSessionIdleWork();
// Whether there is work for the next idle moment.
bool sessionIdleWorkPending();
// Milliseconds until there is (0: now), UINT64_MAX when none is planned.
uint64_t sessionIdleWorkDueInMs();
// Works on for about budgetMicroseconds.
void doSessionIdleWork(uint64_t budgetMicroseconds);

}  // namespace platform
