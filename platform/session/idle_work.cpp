#include "platform/session/idle_work.h"

#include "platform/session/desktop_entries.h"
#include "platform/session/process_spawn.h"

namespace platform {

void startSessionIdleWork() {
  buildDesktopIndexWhenIdle(true);
  wantStandbyProcess();
}

bool sessionIdleWorkPending() {
  return sessionIdleWorkDueInMs() == 0;
}

uint64_t sessionIdleWorkDueInMs() {
  return desktopIndexWorkPending() ? 0 : standbyProcessDueInMs();
}

// The standby first: it is quick, and the next start is what it is for.
void doSessionIdleWork(uint64_t budgetMicroseconds) {
  if (standbyProcessDueInMs() == 0)
    (void)makeStandbyProcess();
  else
    advanceDesktopIndex(budgetMicroseconds);
}

}  // namespace platform
