/* A graphical program that takes part in startup notification, for the
 * tests: it records itself as the recorder does (tests/helpers/
 * recorder_common.h), then maps a window of class "TarvoStartupProbe" named
 * "Startup Probe", whose id it writes beside the record (<record>.window).  Its first argument says what it
 * does then: exit   exits once the window is mapped stay   stays for a minute (or until killed) end    ends
 * its startup sequence itself ("remove:"), then exits What was started with an argument it does not know
 * exits at once. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "recorder_common.h"

static void sendRemove(Display* display, const char* id) {
  char text[512];
  snprintf(text, sizeof text, "remove: ID=%s", id);
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  const Window sender = XCreateWindow(display, root, -100, -100, 1, 1, 0, CopyFromParent, InputOnly,
                                      CopyFromParent, CWOverrideRedirect, &attributes);
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = sender;
  event.xclient.format = 8;
  const size_t length = strlen(text) + 1;
  for (size_t start = 0; start < length; start += 20) {
    event.xclient.message_type =
        XInternAtom(display, start == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO", False);
    memset(event.xclient.data.b, 0, 20);
    memcpy(event.xclient.data.b, text + start, length - start < 20 ? length - start : 20);
    XSendEvent(display, root, False, PropertyChangeMask, &event);
  }
  XDestroyWindow(display, sender);
  XSync(display, False);
}

int main(int argc, char** argv) {
  if (writeRecord("TARVO_RECORD", argc, argv) != 0) return 1;
  const char* mode = argc > 1 ? argv[1] : "";
  if (strcmp(mode, "exit") != 0 && strcmp(mode, "stay") != 0 && strcmp(mode, "end") != 0) return 0;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 200, 100, 0, 0,
                                            WhitePixel(display, DefaultScreen(display)));
  XClassHint hint = {"startup-probe", "TarvoStartupProbe"};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, "Startup Probe");
  /* The window's id beside the record, for the tests to know it by. */
  char name[PATH_MAX];
  snprintf(name, sizeof name, "%s.window", getenv("TARVO_RECORD"));
  FILE* idFile = fopen(name, "w");
  if (!idFile) return 3;
  fprintf(idFile, "0x%lx\n", window);
  fclose(idFile);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == MapNotify) break;
  }
  const char* id = getenv("DESKTOP_STARTUP_ID");
  if (strcmp(mode, "end") == 0 && id) sendRemove(display, id);
  if (strcmp(mode, "stay") == 0) sleep(60);
  XCloseDisplay(display);
  return 0;
}
