/* The least a program with a window pays: connect, make one top-level window
 * and map it.  Then it waits for events until it is ended. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(void) {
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
  }
}
