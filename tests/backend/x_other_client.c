/* Another X client for the backend tests: maps a plain window named
 * "other-client" at the given place and, when given a text, owns the
 * CLIPBOARD and PRIMARY selections with it (UTF8_STRING, STRING, TARGETS)
 * until killed.
 *
 *   x_other_client X Y W H [TEXT]
 *
 * With --close WINDOW it sends that window the window manager's close (a
 * WM_DELETE_WINDOW client message) instead, and ends.
 *
 * A hostile or careless client, for the tests of what another client can do
 * to a window; each sends and ends:
 *   --dnd-position WINDOW   XdndEnter and XdndPosition from a drag source
 *   --dnd-drop WINDOW       XdndEnter and XdndDrop    that is already gone
 *   --resize WINDOW W H     a configure request for that size
 *   --extents WINDOW LEFT RIGHT TOP BOTTOM
 *                           _NET_FRAME_EXTENTS of any 32-bit values, as a
 *                           broken window manager might set them
 *   --focus-pointer-root    the X focus to PointerRoot: the keys go to the
 *                           window under the pointer, which is told nothing
 *
 * With --count WINDOW SECONDS it counts the property changes and configure
 * events that reach the window in that time, and prints
 * "property N configure M", then each changed property's name and count.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int sendClose(Window target) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, target, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

static void sendDnd(Display* d, Window target, const char* type, Window source, long l1, long l2, long l3,
                    long l4) {
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)source;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
}

/* The drag source is a window made and destroyed at once: every reply the
 * target sends it names a window that no longer exists. */
static int sendDragFromGoneSource(Window target, int drop) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, source);
  XSync(d, False);
  /* Version 5, one type offered (text/plain). */
  sendDnd(d, target, "XdndEnter", source, 5L << 24, (long)XInternAtom(d, "text/plain", False), 0, 0);
  if (drop) {
    sendDnd(d, target, "XdndDrop", source, 0, CurrentTime, 0, 0);
  } else {
    /* The pointer at 10,10 of the screen; the copy action. */
    sendDnd(d, target, "XdndPosition", source, 0, (10L << 16) | 10L, CurrentTime,
            (long)XInternAtom(d, "XdndActionCopy", False));
  }
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

static int sendResize(Window target, unsigned width, unsigned height) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XResizeWindow(d, target, width, height);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

static int setExtents(Window target, char** values) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  long extents[4];
  for (int i = 0; i < 4; ++i) extents[i] = (long)(unsigned int)strtoul(values[i], NULL, 0);
  XChangeProperty(d, target, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                  (unsigned char*)extents, 4);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

static int focusPointerRoot(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}

static double secondsNow(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int countEvents(Window target, double seconds) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSelectInput(d, target, PropertyChangeMask | StructureNotifyMask);
  XSync(d, False);
  enum { kAtoms = 64 };
  Atom atoms[kAtoms];
  long counts[kAtoms];
  int kinds = 0;
  long properties = 0, configures = 0;
  double end = secondsNow() + seconds;
  for (;;) {
    double left = end - secondsNow();
    if (left <= 0) break;
    if (!XPending(d)) {
      struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
      (void)poll(&fd, 1, (int)(left * 1000) + 1);
      if (!XPending(d)) continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ConfigureNotify) {
      ++configures;
    } else if (e.type == PropertyNotify) {
      ++properties;
      int i = 0;
      while (i < kinds && atoms[i] != e.xproperty.atom) ++i;
      if (i == kinds && kinds < kAtoms) {
        atoms[kinds] = e.xproperty.atom;
        counts[kinds++] = 0;
      }
      if (i < kinds) ++counts[i];
    }
  }
  printf("property %ld configure %ld\n", properties, configures);
  for (int i = 0; i < kinds; ++i) {
    char* name = XGetAtomName(d, atoms[i]);
    printf("%s %ld\n", name ? name : "?", counts[i]);
    if (name) XFree(name);
  }
  XCloseDisplay(d);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--close") == 0) return sendClose((Window)strtoul(argv[2], NULL, 0));
  if (argc == 3 && strcmp(argv[1], "--dnd-position") == 0)
    return sendDragFromGoneSource((Window)strtoul(argv[2], NULL, 0), 0);
  if (argc == 3 && strcmp(argv[1], "--dnd-drop") == 0)
    return sendDragFromGoneSource((Window)strtoul(argv[2], NULL, 0), 1);
  if (argc == 5 && strcmp(argv[1], "--resize") == 0)
    return sendResize((Window)strtoul(argv[2], NULL, 0), (unsigned)strtoul(argv[3], NULL, 0),
                      (unsigned)strtoul(argv[4], NULL, 0));
  if (argc == 7 && strcmp(argv[1], "--extents") == 0)
    return setExtents((Window)strtoul(argv[2], NULL, 0), argv + 3);
  if (argc == 2 && strcmp(argv[1], "--focus-pointer-root") == 0) return focusPointerRoot();
  if (argc == 4 && strcmp(argv[1], "--count") == 0)
    return countEvents((Window)strtoul(argv[2], NULL, 0), atof(argv[3]));
  if (argc < 5) {
    fprintf(stderr, "usage: x_other_client X Y W H [TEXT]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "x_other_client: no display\n");
    return 1;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), atoi(argv[1]), atoi(argv[2]),
                                 (unsigned)atoi(argv[3]), (unsigned)atoi(argv[4]), 0, 0, 0x336699);
  XStoreName(d, w, "other-client");
  XSizeHints hints = {0};
  hints.flags = USPosition | USSize;
  hints.x = atoi(argv[1]);
  hints.y = atoi(argv[2]);
  XSetWMNormalHints(d, w, &hints);
  XSelectInput(d, w, ExposureMask);
  XMapRaised(d, w);
  const char* text = argc > 5 ? argv[5] : NULL;
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  if (text) {
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
  }
  XSync(d, False);
  printf("window %lu\n", (unsigned long)w);
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionRequest || !text) continue;
    XSelectionRequestEvent* r = &e.xselectionrequest;
    XSelectionEvent reply = {0};
    reply.type = SelectionNotify;
    reply.requestor = r->requestor;
    reply.selection = r->selection;
    reply.target = r->target;
    reply.time = r->time;
    reply.property = r->property ? r->property : r->target;
    if (r->target == targets) {
      Atom offered[3] = {targets, utf8, XA_STRING};
      XChangeProperty(d, r->requestor, reply.property, XA_ATOM, 32, PropModeReplace, (unsigned char*)offered,
                      3);
    } else if (r->target == utf8 || r->target == XA_STRING) {
      XChangeProperty(d, r->requestor, reply.property, r->target, 8, PropModeReplace,
                      (const unsigned char*)text, (int)strlen(text));
    } else {
      reply.property = None;
    }
    XSendEvent(d, r->requestor, False, 0, (XEvent*)&reply);
    XFlush(d);
  }
}
