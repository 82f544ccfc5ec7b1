/* Listens on the root window as a desktop's startup monitor does, and writes
 * what it hears to the file named by its first argument, one line each,
 * flushed at once:
 *   <ms> ready                     listening (written once)
 *   <ms> message <text>            a whole _NET_STARTUP_INFO message
 *   <ms> map <id> <res_class>      a top-level window mapped (class ? when it
 *                                  is gone before it could be asked)
 *   <ms> key <keysym> <time>       a key press, with the server's time
 *   <ms> button <n> <time>         a button press or release
 * <ms> is this machine's monotonic clock in milliseconds.  Messages and maps
 * come through one connection, so their lines are in the server's order.
 * Key presses and clicks are seen through the RECORD extension.  Runs until
 * it is killed. */
#define _GNU_SOURCE
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static FILE* out;
static Display* control;
static int recording;

static long long nowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static void recorded(XPointer closure, XRecordInterceptData* data) {
  (void)closure;
  if (data->category == XRecordStartOfData) recording = 1;
  if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
    const xEvent* event = (const xEvent*)data->data;
    const int type = event->u.u.type & 0x7f;
    const unsigned long time = event->u.keyButtonPointer.time;
    if (type == KeyPress) {
      const KeySym sym = XkbKeycodeToKeysym(control, event->u.u.detail, 0, 0);
      const char* name = sym != NoSymbol ? XKeysymToString(sym) : NULL;
      fprintf(out, "%lld key %s %lu\n", nowMs(), name ? name : "?", time);
    } else if (type == ButtonPress || type == ButtonRelease) {
      fprintf(out, "%lld button %d %lu\n", nowMs(), event->u.u.detail, time);
    }
    fflush(out);
  }
  XRecordFreeData(data);
}

/* Pieces of messages in progress, by the window that sends them. */
#define MAX_SENDERS 16
static struct {
  Window window;
  char text[4096];
  size_t length;
} senders[MAX_SENDERS];

static void takePiece(const XClientMessageEvent* e, int first) {
  int slot = -1;
  for (int i = 0; i < MAX_SENDERS; ++i)
    if (senders[i].window == e->window) slot = i;
  if (first) {
    if (slot < 0)
      for (int i = 0; i < MAX_SENDERS && slot < 0; ++i)
        if (senders[i].window == 0) slot = i;
    if (slot < 0) return;
    senders[slot].window = e->window;
    senders[slot].length = 0;
  }
  if (slot < 0) return;
  for (int i = 0; i < 20; ++i) {
    const char c = e->data.b[i];
    if (c == '\0') {
      senders[slot].text[senders[slot].length] = '\0';
      fprintf(out, "%lld message ", nowMs());
      for (const char* p = senders[slot].text; *p; ++p) {
        if (*p == '\n')
          fputs("\\n", out);
        else
          fputc(*p, out);
      }
      fputc('\n', out);
      fflush(out);
      senders[slot].window = 0;
      return;
    }
    if (senders[slot].length + 1 < sizeof senders[slot].text) senders[slot].text[senders[slot].length++] = c;
  }
}

/* A window may be gone by the time it is asked about. */
static int ignoreError(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static void reportMap(Window window) {
  XClassHint hint = {NULL, NULL};
  const int known = XGetClassHint(control, window, &hint);
  fprintf(out, "%lld map 0x%lx %s\n", nowMs(), window, known && hint.res_class ? hint.res_class : "?");
  fflush(out);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
}

int main(int argc, char** argv) {
  if (argc < 2 || !(out = fopen(argv[1], "w"))) return 2;
  XSetErrorHandler(ignoreError);
  control = XOpenDisplay(NULL);
  Display* data = XOpenDisplay(NULL);
  if (!control || !data) return 3;
  const Window root = DefaultRootWindow(control);
  XSelectInput(control, root, PropertyChangeMask | SubstructureNotifyMask);
  const Atom begin = XInternAtom(control, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(control, "_NET_STARTUP_INFO", False);

  XRecordRange* range = XRecordAllocRange();
  if (!range) return 4;
  range->device_events.first = KeyPress;
  range->device_events.last = ButtonRelease;
  XRecordClientSpec clients = XRecordAllClients;
  XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
  XSync(control, False);
  if (!context || !XRecordEnableContextAsync(data, context, recorded, NULL)) return 5;
  while (!recording) XRecordProcessReplies(data);
  fprintf(out, "%lld ready\n", nowMs());
  fflush(out);

  struct pollfd fds[2] = {{ConnectionNumber(control), POLLIN, 0}, {ConnectionNumber(data), POLLIN, 0}};
  for (;;) {
    while (XPending(control)) {
      XEvent e;
      XNextEvent(control, &e);
      if (e.type == ClientMessage && e.xclient.format == 8 &&
          (e.xclient.message_type == begin || e.xclient.message_type == more))
        takePiece(&e.xclient, e.xclient.message_type == begin);
      if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) reportMap(e.xmap.window);
    }
    XRecordProcessReplies(data);
    if (poll(fds, 2, -1) < 0) return 6;
    if (fds[1].revents & POLLIN) XRecordProcessReplies(data);
  }
}
