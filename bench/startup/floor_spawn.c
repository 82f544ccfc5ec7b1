/* The least a launcher pays from the Enter key to the program's start: an
 * Xlib window that, on a press of Return, starts the program named by its
 * argument with posix_spawn and goes back to waiting.
 *   floor_spawn PROGRAM */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  /* Children are not waited for; the system reaps them. */
  signal(SIGCHLD, SIG_IGN);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400, 60, 1,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, "floor");
  XSelectInput(display, window, ExposureMask | KeyPressMask);
  XMapWindow(display, window);
  XFlush(display);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Return) {
      char* childArgv[] = {argv[1], NULL};
      pid_t child;
      posix_spawn(&child, argv[1], NULL, NULL, childArgv, environ);
    }
  }
}
