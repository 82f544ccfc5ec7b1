/* The recorder as a graphical program: linked with libX11, so that its
 * dynamic section names a display library.  It never opens a display. */
#include <X11/Xlib.h>

#include "recorder_common.h"

int main(int argc, char** argv) {
  if (getenv("TARVO_NEVER_SET_OPEN_DISPLAY")) XCloseDisplay(XOpenDisplay(NULL));
  return writeRecord("TARVO_RECORD", argc, argv);
}
