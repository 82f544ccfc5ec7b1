// Tarvo examines no command-line arguments but "--help" and "--version",
// which print and end before any display is opened, as a packaged program's
// are expected to; every other argument is ignored.
#include <cstdio>
#include <cstring>

#include "files/program_directory.h"
#include "resources/program_resources.h"
#include "ui/start_up.h"

#ifndef TARVO_VERSION
#define TARVO_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "Usage: tarvo [--help | --version]\n"
    "A small program launcher for X11: type a command and press Enter, or pick\n"
    "one of five programs from the QuickPick menu.  Every other argument is\n"
    "ignored.  See tarvo(1).\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// Status 0 only when all of the text reached standard output.
int printAndEnd(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0;
  if (std::fflush(stdout) != 0 || !written) {
    std::perror("tarvo: standard output");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return printAndEnd(usage);
    if (std::strcmp(argv[i], "--version") == 0) return printAndEnd("tarvo " TARVO_VERSION "\n");
  }
#ifdef TARVO_INSTALLED_DEFAULTS
  keepInstalledDefaultsIn(TARVO_INSTALLED_DEFAULTS);
#endif
  return runTarvo(platform::programResources());
}
