// DosBeep.  The tone is the backend's to give: the headless backend records
// it, a desktop backend sounds it (ringTerminalBell when it has nothing
// better).
#include <fcntl.h>
#include <unistd.h>

#include "platform/api/system_services.h"
#include "platform/window/window_backend.h"

namespace platform {

// Writes BEL to the controlling terminal, if the process has one.
void ringTerminalBell() {
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  (void)!write(fd, "\a", 1);  // a bell that cannot ring is no failure
  close(fd);
}

}  // namespace platform

APIRET DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 37 || frequency > 32767) return ERROR_INVALID_FREQUENCY;
  platform::windowBackend().beep(frequency, duration);
  return NO_ERROR;
}
