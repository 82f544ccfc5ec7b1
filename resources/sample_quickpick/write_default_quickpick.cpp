// Writes the sample QuickPick file "DEFAULT.QP" that the build puts beside
// the program: five programs that start on a Debian 12 desktop.  An existing file is the
// user's own table and is left alone.
//
// Usage: write_default_quickpick PATH
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "files/text_mode_file.h"
#include "launch/quick_pick.h"

namespace {

struct SampleEntry {
  const char* caption;
  const char* pathName;
  const char* arguments;
  LONG appType;  // 0: started as it is, 2: in a terminal window
};

// Each caption fits the 28 characters the Edit dialog keeps.  Every program
// is one that a Debian desktop has through its alternatives (the terminal,
// the editor) or in a small package that the run command installs (mc,
// x11-apps for xcalc, procps for top).
constexpr SampleEntry sampleEntries[QUICKPICK_ENTRIES] = {
    {"Terminal", "x-terminal-emulator", "", 0},
    {"Text Editor", "editor", "", 2},
    {"File Manager", "mc", "", 2},
    {"Calculator", "xcalc", "", 0},
    {"System Monitor", "top", "", 2},
};

template <size_t N>
void setField(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  struct stat existing;
  if (lstat(path, &existing) == 0) return 0;

  QuickPickTable table{};
  for (int k = 0; k < QUICKPICK_ENTRIES; ++k) {
    QuickPickEntry& entry = table.entries[k];
    setField(entry.caption, sampleEntries[k].caption);
    setField(entry.pathName, sampleEntries[k].pathName);
    setField(entry.arguments, sampleEntries[k].arguments);
    entry.appType = sampleEntries[k].appType;
  }

  TextModeFile file;
  if (!file.openForWriting(path) || file.writeItem(&table, sizeof table) != 1 || !file.close()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path);
    return 1;
  }
  return 0;
}
