// The seam behind DosStartSession: whatever carries out a start request.
#pragma once

#include "platform/api/session_manager.h"

namespace platform {

// Whatever carries out DosStartSession.  The real one starts processes on
// this machine; tests put a recording one in its place.
class SessionStarter {
 public:
  virtual ~SessionStarter() = default;
  virtual APIRET startSession(const STARTDATA& request, ULONG* sessionId, PID* processId) = 0;
};

// Installs the starter DosStartSession uses; nullptr puts the real one back.
void setSessionStarter(SessionStarter* starter);

// The real session manager (see session_start.cpp).
SessionStarter& realSessionStarter();

}  // namespace platform
