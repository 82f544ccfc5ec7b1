/* A text program for the session tests: records how it was started. */
#include "recorder_common.h"

int main(int argc, char** argv) {
  return writeRecord("TARVO_RECORD", argc, argv);
}
