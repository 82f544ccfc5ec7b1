/* A program for the end-to-end tests that outlives its launcher: it records
 * how it was started, then waits (at most 20 s) until a file named by
 * TARVO_RECORD with ".go" appended exists, and records ".after" beside it:
 * proof that it was still running when the test let it go. */
#include <time.h>

#include "recorder_common.h"

int main(int argc, char** argv) {
  if (writeRecord("TARVO_RECORD", argc, argv) != 0) return 1;
  const char* record = getenv("TARVO_RECORD");
  char go[PATH_MAX], after[PATH_MAX];
  snprintf(go, sizeof go, "%s.go", record);
  snprintf(after, sizeof after, "%s.after", record);
  const struct timespec step = {0, 50 * 1000 * 1000};
  for (int i = 0; i < 400; ++i) {
    if (access(go, F_OK) == 0) {
      FILE* out = fopen(after, "w");
      if (!out) return 1;
      fprintf(out, "ppid %d\n", (int)getppid());
      return fclose(out) == 0 ? 0 : 1;
    }
    nanosleep(&step, NULL);
  }
  return 1;
}
