/* A terminal emulator for the session tests.  Installed under a terminal's
 * name, it records how it was called (to TARVO_TERMINAL_RECORD) and then runs
 * the program it was given, as a terminal would: the words after "-e", "--"
 * or "-x", or else the first word that is not an option. */
#include "recorder_common.h"

static int takesValue(const char* option) {
  return strcmp(option, "-T") == 0 || strcmp(option, "-t") == 0 || strcmp(option, "--title") == 0 ||
         strcmp(option, "-o") == 0;
}

int main(int argc, char** argv) {
  if (writeRecord("TARVO_TERMINAL_RECORD", argc, argv) != 0) return 1;
  int start = 0;
  for (int i = 1; i < argc && !start; ++i)
    if (strcmp(argv[i], "-e") == 0 || strcmp(argv[i], "--") == 0 || strcmp(argv[i], "-x") == 0) start = i + 1;
  if (!start) {
    int i = 1;
    while (i < argc && argv[i][0] == '-') i += takesValue(argv[i]) ? 2 : 1;
    start = i;
  }
  if (start >= argc) return 2;
  execv(argv[start], argv + start);
  return 127;
}
