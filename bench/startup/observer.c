/* Starts a program and measures it as a user meets it, on the X server of
 * DISPLAY:
 *   start-up   from the exec of the program (the clock read in the child just
 *              before execve) to the MapNotify of its top-level window, seen
 *              through SubstructureNotify on the root window;
 *   memory     VmRSS (/proc/PID/status) and Pss (/proc/PID/smaps_rollup) a
 *              while after the map; with --memory-again SCRIPT, VmRSS once
 *              more a second after the keys of the script (rss2_kib), and
 *              after the launches (rss_end_kib);
 *   launches   for each --launch script: the keys of the script, then Return
 *              sent with XTest, the clock read just before it, to the time
 *              the started helper recorded first thing in main (a file the
 *              helper leaves, named by --stamp).
 * With --marks FILE, the monotonic clock's time of each Return and of the
 * end ("enter S.US", "end S.US"), for lining a trace of the program up.
 * One line on standard output: startup_us=N rss_kib=N pss_kib=N launch1_us=N
 * ...; -1 stands for a figure that could not be taken.
 *
 *   observer [--name NAME] [--memory-after-ms MS] [--memory-again SCRIPT]
 *            [--stamp FILE] [--launch SCRIPT]... [--cpus LIST] -- PROGRAM [ARGUMENT...]
 *
 * --cpus keeps the program (and what it starts) to the CPUs of LIST, numbers
 * separated by commas, set before the exec that start-up is timed from.
 *
 * --name takes only a top-level window of that name as the program's.  A
 * SCRIPT is words separated by blanks: "type:TEXT" types TEXT; "@map" waits
 * for the next window to be mapped (a menu opening); "@ms:N" waits N ms;
 * "click:X,Y" moves the pointer to (X, Y) of the program's window and clicks
 * the first button there, a negative X or Y counting from the right or the
 * bottom edge; any other word is a key, with "alt+", "ctrl+" or "shift+" in
 * front for a modifier ("alt+q", "Down"). */
#define _GNU_SOURCE
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <errno.h>
#include <sched.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MAX_LAUNCHES = 8 };

static int64_t nowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static void sleepMs(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

/* The next event, or 0 when none came within timeoutMs. */
static int nextEvent(Display* display, XEvent* event, long timeoutMs) {
  const int64_t deadline = nowNs() + (int64_t)timeoutMs * 1000000;
  while (!XPending(display)) {
    const int64_t left = (deadline - nowNs()) / 1000000;
    if (left <= 0) return 0;
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, (int)left);
  }
  XNextEvent(display, event);
  return 1;
}

static int hasName(Display* display, Window window, const char* name) {
  char* windowName = NULL;
  const int matches =
      XFetchName(display, window, &windowName) && windowName != NULL && strcmp(windowName, name) == 0;
  if (windowName != NULL) XFree(windowName);
  return matches;
}

/* Waits for a top-level window to be mapped: override-redirect ones (menus)
 * only when wanted, and of the given name when one is given.  Under a window
 * manager the window of that name is put into a frame of the manager's
 * (ReparentNotify on the root), and the frame's map is when it shows; *mapped
 * is then the program's own window inside it.  Gives the time the event
 * arrived, or -1. */
static int64_t waitForMap(Display* display, Window root, const char* name, int overrideRedirect,
                          long timeoutMs, Window* mapped) {
  const int64_t deadline = nowNs() + (int64_t)timeoutMs * 1000000;
  Window frame = None, client = None;
  for (;;) {
    const long left = (long)((deadline - nowNs()) / 1000000);
    XEvent event;
    if (left <= 0 || !nextEvent(display, &event, left)) return -1;
    const int64_t at = nowNs();
    if (event.type == ReparentNotify && event.xreparent.event == root && event.xreparent.parent != root &&
        (name == NULL || hasName(display, event.xreparent.window, name))) {
      frame = event.xreparent.parent;
      client = event.xreparent.window;
      continue;
    }
    if (event.type != MapNotify || event.xmap.event != root) continue;
    if (!overrideRedirect && event.xmap.override_redirect) continue;
    if (frame != None && event.xmap.window == frame) {
      if (mapped != NULL) *mapped = client;
      return at;
    }
    if (name != NULL && !hasName(display, event.xmap.window, name)) continue;
    if (mapped != NULL) *mapped = event.xmap.window;
    return at;
  }
}

/* The number after "key:" in a /proc file, in kiB, or -1. */
static long procField(pid_t pid, const char* file, const char* key) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/%s", (long)pid, file);
  FILE* in = fopen(path, "r");
  if (in == NULL) return -1;
  char line[256];
  long value = -1;
  const size_t keyLength = strlen(key);
  while (fgets(line, sizeof line, in) != NULL) {
    if (strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
      value = strtol(line + keyLength + 1, NULL, 10);
      break;
    }
  }
  fclose(in);
  return value;
}

static void sendKeycode(Display* display, KeyCode code, int press) {
  XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
}

/* Presses and releases the key of a keysym, with Shift when the keysym is on
 * the key's second level.  0 when the keyboard has no such key. */
static int sendKeysym(Display* display, KeySym keysym, KeySym modifier) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return 0;
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const int shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
  const KeyCode modifierCode = modifier != NoSymbol ? XKeysymToKeycode(display, modifier) : 0;
  if (modifierCode) sendKeycode(display, modifierCode, 1);
  if (shifted) sendKeycode(display, shift, 1);
  sendKeycode(display, code, 1);
  sendKeycode(display, code, 0);
  if (shifted) sendKeycode(display, shift, 0);
  if (modifierCode) sendKeycode(display, modifierCode, 0);
  XFlush(display);
  return 1;
}

/* Moves the pointer to (x, y) of the window, a negative figure counting from
 * the far edge, and clicks the first button there, as a user's click. */
static int clickAt(Display* display, Window window, const char* where) {
  int x, y;
  if (sscanf(where, "%d,%d", &x, &y) != 2) return 0;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 0;
  if (x < 0) x += attributes.width;
  if (y < 0) y += attributes.height;
  int rootX, rootY;
  Window child;
  if (!XTranslateCoordinates(display, window, attributes.root, x, y, &rootX, &rootY, &child)) return 0;
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  return 1;
}

/* Runs the words of a launch script in the program's window.  0 when a word
 * cannot be carried out. */
static int runScript(Display* display, Window root, Window window, const char* script) {
  char* copy = strdup(script);
  int ok = 1;
  for (char* word = strtok(copy, " "); ok && word != NULL; word = strtok(NULL, " ")) {
    if (strncmp(word, "type:", 5) == 0) {
      for (const char* c = word + 5; ok && *c != '\0'; ++c)
        ok = sendKeysym(display, (unsigned char)*c, NoSymbol);
    } else if (strncmp(word, "click:", 6) == 0) {
      ok = clickAt(display, window, word + 6);
      sleepMs(50);
    } else if (strcmp(word, "@map") == 0) {
      XSync(display, False);
      ok = waitForMap(display, root, NULL, 1, 3000, NULL) >= 0;
      sleepMs(50);
    } else if (strncmp(word, "@ms:", 4) == 0) {
      XSync(display, False);
      sleepMs(strtol(word + 4, NULL, 10));
    } else {
      KeySym modifier = NoSymbol;
      if (strncmp(word, "alt+", 4) == 0) modifier = XK_Alt_L, word += 4;
      if (strncmp(word, "ctrl+", 5) == 0) modifier = XK_Control_L, word += 5;
      if (strncmp(word, "shift+", 6) == 0) modifier = XK_Shift_L, word += 6;
      const KeySym keysym = XStringToKeysym(word);
      ok = keysym != NoSymbol && sendKeysym(display, keysym, modifier);
    }
    if (!ok) fprintf(stderr, "observer: cannot carry out \"%s\"\n", word);
  }
  free(copy);
  XSync(display, False);
  return ok;
}

/* The time the helper recorded, waiting up to timeoutMs for its file. */
static int64_t waitForStamp(const char* stamp, long timeoutMs) {
  const int64_t deadline = nowNs() + (int64_t)timeoutMs * 1000000;
  while (nowNs() < deadline) {
    FILE* in = fopen(stamp, "r");
    if (in != NULL) {
      long long value = -1;
      const int got = fscanf(in, "%lld", &value);
      fclose(in);
      if (got == 1) return value;
    }
    struct timespec t = {0, 100000};
    nanosleep(&t, NULL);
  }
  return -1;
}

/* The program leads a process group of its own, and the end goes to all of
 * it: a program run under a tracer ends with the tracer. */
static void endProgram(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, NULL, WNOHANG) == pid) break;
    sleepMs(10);
  }
  for (int i = 0; i < 200 && kill(-pid, 0) == 0; ++i) sleepMs(10);
  kill(-pid, SIGKILL);
  waitpid(pid, NULL, 0);
}

/* CLOCK_MONOTONIC in seconds, as perf -k CLOCK_MONOTONIC prints it, to a
 * file of marks. */
static void mark(FILE* marks, const char* what) {
  if (marks == NULL) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  fprintf(marks, "%s %lld.%06ld\n", what, (long long)t.tv_sec, t.tv_nsec / 1000);
  fflush(marks);
}

static void usage(void) {
  fprintf(stderr,
          "usage: observer [--name NAME] [--memory-after-ms MS] [--memory-again SCRIPT] [--stamp FILE] "
          "[--launch SCRIPT]... [--marks FILE] [--cpus LIST] -- "
          "PROGRAM [ARGUMENT...]\n");
  exit(2);
}

int main(int argc, char** argv) {
  const char* name = NULL;
  const char* stamp = NULL;
  const char* memoryAgain = NULL;
  FILE* marks = NULL;
  const char* cpuList = NULL;
  long memoryAfterMs = 1000;
  const char* launches[MAX_LAUNCHES];
  int launchCount = 0;
  int i = 1;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) usage();
    if (strcmp(argv[i], "--name") == 0) {
      name = argv[++i];
    } else if (strcmp(argv[i], "--stamp") == 0) {
      stamp = argv[++i];
    } else if (strcmp(argv[i], "--memory-again") == 0) {
      memoryAgain = argv[++i];
    } else if (strcmp(argv[i], "--memory-after-ms") == 0) {
      memoryAfterMs = strtol(argv[++i], NULL, 10);
    } else if (strcmp(argv[i], "--marks") == 0) {
      marks = fopen(argv[++i], "we");
    } else if (strcmp(argv[i], "--cpus") == 0) {
      cpuList = argv[++i];
    } else if (strcmp(argv[i], "--launch") == 0 && launchCount < MAX_LAUNCHES) {
      launches[launchCount++] = argv[++i];
    } else {
      usage();
    }
  }
  if (i >= argc || (launchCount > 0 && stamp == NULL)) usage();
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  for (const char* c = cpuList; c != NULL && *c != '\0';) {
    char* end;
    const long cpu = strtol(c, &end, 10);
    if (end == c || cpu < 0 || cpu >= CPU_SETSIZE) usage();
    CPU_SET((int)cpu, &cpus);
    c = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != '\0') usage();
  }

  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "observer: cannot open the display\n");
    return 1;
  }
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    fprintf(stderr, "observer: the X server has no XTest\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  /* The child leaves the time of its exec here, read as the last thing
   * before execve. */
  int64_t* execAt = mmap(NULL, sizeof *execAt, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (execAt == MAP_FAILED) return 1;
  *execAt = -1;
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    close(ConnectionNumber(display));
    setpgid(0, 0);
    if (cpuList != NULL && sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(126);
    *execAt = nowNs();
    execvp(argv[i], argv + i);
    _exit(127);
  }

  Window window = None;
  const int64_t mappedAt = waitForMap(display, root, name, 0, 10000, &window);
  long startupUs = mappedAt >= 0 && *execAt >= 0 ? (long)((mappedAt - *execAt) / 1000) : -1;
  long rss = -1, pss = -1, rss2 = -1;
  long launchUs[MAX_LAUNCHES];
  for (int k = 0; k < launchCount; ++k) launchUs[k] = -1;

  if (mappedAt >= 0) {
    const int64_t memoryAt = mappedAt + (int64_t)memoryAfterMs * 1000000;
    while (nowNs() < memoryAt) sleepMs((long)((memoryAt - nowNs()) / 1000000) + 1);
    rss = procField(pid, "status", "VmRSS");
    pss = procField(pid, "smaps_rollup", "Pss");

    /* Without a window manager the keyboard goes where the focus is put. */
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XWarpPointer(display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    sleepMs(100);

    if (memoryAgain != NULL && runScript(display, root, window, memoryAgain)) {
      sleepMs(1000);
      rss2 = procField(pid, "status", "VmRSS");
    }

    const KeyCode enter = XKeysymToKeycode(display, XK_Return);
    for (int k = 0; k < launchCount; ++k) {
      unlink(stamp);
      if (!runScript(display, root, window, launches[k])) continue;
      sleepMs(100);
      mark(marks, "enter");
      const int64_t pressedAt = nowNs();
      sendKeycode(display, enter, 1);
      XFlush(display);
      sendKeycode(display, enter, 0);
      XFlush(display);
      const int64_t startedAt = waitForStamp(stamp, 5000);
      if (startedAt >= 0) launchUs[k] = (long)((startedAt - pressedAt) / 1000);
      /* Whatever the launch opened is gone before the next one. */
      sleepMs(200);
      XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
      XSync(display, False);
      sleepMs(100);
    }
  }
  mark(marks, "end");
  const long rssEnd = mappedAt >= 0 && launchCount > 0 ? procField(pid, "status", "VmRSS") : -1;
  endProgram(pid);

  printf("startup_us=%ld rss_kib=%ld pss_kib=%ld", startupUs, rss, pss);
  if (memoryAgain != NULL) printf(" rss2_kib=%ld", rss2);
  for (int k = 0; k < launchCount; ++k) printf(" launch%d_us=%ld", k + 1, launchUs[k]);
  if (launchCount > 0) printf(" rss_end_kib=%ld", rssEnd);
  printf("\n");
  return mappedAt >= 0 ? 0 : 1;
}
