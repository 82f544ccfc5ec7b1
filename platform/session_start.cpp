// Placeholder until the real session manager lands; it refuses every start.
#include "platform/session_manager.h"

namespace platform {
namespace {
class RefusingStarter : public SessionStarter {
 public:
  APIRET startSession(const STARTDATA&, ULONG*, PID*) override { return ERROR_INVALID_FUNCTION; }
};
}  // namespace
SessionStarter& realSessionStarter() {
  static RefusingStarter starter;
  return starter;
}
}  // namespace platform
