// The headless backend's startup notifier: it records what the session
// manager asks of it, and answers with the virtual clock for the time of the
// user's action (the scripted user acts at the clock's present time).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/session/startup_notification.h"

namespace platform::headless {

struct StartupRequest {
  enum Kind { Begin, Watch, End } kind;
  StartupSequence sequence;  // Begin: what the "new:" message would say
  std::string id;            // the sequence's id
  pid_t processId = 0;       // Watch: the started process
};

// What was asked since reset(), in order.
const std::vector<StartupRequest>& startupRequests();

// Empties the record and installs the headless notifier (reset() does).
void resetStartupRecord();

}  // namespace platform::headless
