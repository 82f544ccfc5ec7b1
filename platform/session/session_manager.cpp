// DosStartSession: hands the request to the installed session starter.
#include "platform/session/session_starter.h"

namespace platform {
namespace {

SessionStarter* currentStarter = nullptr;

}  // namespace

void setSessionStarter(SessionStarter* starter) {
  currentStarter = starter;
}

}  // namespace platform

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PID* ppid) {
  if (psd == nullptr) return ERROR_INVALID_PARAMETER;
  platform::SessionStarter& starter =
      platform::currentStarter ? *platform::currentStarter : platform::realSessionStarter();
  return starter.startSession(*psd, pidSession, ppid);
}
