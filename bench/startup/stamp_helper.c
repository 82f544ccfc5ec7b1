/* The program a launch starts.  The first thing it does is read
 * CLOCK_MONOTONIC; it then leaves the time, in nanoseconds, in the file
 * beside itself named after it with ".stamp" added, and exits.  It is linked
 * with libX11, as a graphical program is, so that a launcher asked for the
 * default session type starts it directly rather than in a terminal. */
#include <X11/Xlib.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);

  /* Never true: keeps libX11 in the dynamic section, whatever the linker's
   * --as-needed default. */
  if (getenv("BENCH_STAMP_NEVER_SET") != NULL) XCloseDisplay(XOpenDisplay(NULL));

  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 16);
  if (length <= 0) return 1;
  self[length] = '\0';
  char stamp[PATH_MAX + 32], partial[PATH_MAX + 32];
  snprintf(stamp, sizeof stamp, "%s.stamp", self);
  snprintf(partial, sizeof partial, "%s.stamp.%ld", self, (long)getpid());
  /* Written beside it and renamed, so that the observer never reads half a
   * number. */
  FILE* out = fopen(partial, "w");
  if (out == NULL) return 1;
  fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  if (fclose(out) != 0 || rename(partial, stamp) != 0) return 1;
  return 0;
}
