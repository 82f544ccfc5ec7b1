#include "platform/session/idle_work.h"

#include "platform/session/desktop_entries.h"

namespace platform {

void startSessionIdleWork() {
  buildDesktopIndexWhenIdle(true);
}

bool sessionIdleWorkPending() {
  return desktopIndexWorkPending();
}

void doSessionIdleWork(uint64_t budgetMicroseconds) {
  advanceDesktopIndex(budgetMicroseconds);
}

}  // namespace platform
