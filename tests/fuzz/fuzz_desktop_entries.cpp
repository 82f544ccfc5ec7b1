// Random bytes as a desktop entry among the desktop's applications, read to
// tell whether a program runs in a terminal: the entry is the only one in
// the data directories, and the program asked about is the one it is most
// likely to name.  Besides the sanitizers: the answer is one of the three.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/session/desktop_entries.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::require;

// The entry's directory alone among the data directories.
struct Scene {
  fuzz_support::ScratchDirectory scratch;
  std::string applications = scratch.path + "/data/applications";
  Scene() {
    std::filesystem::create_directories(applications);
    std::filesystem::create_directories(scratch.path + "/system");
    setenv("XDG_DATA_HOME", (scratch.path + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (scratch.path + "/system").c_str(), 1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene scene;
  // A new file each time, renamed into place as an installer does, so the
  // index sees a changed directory and a changed entry.
  const std::string entry = scene.applications + "/fuzz.desktop";
  fuzz_support::writeFile(entry + ".new", data, size);
  require(std::rename((entry + ".new").c_str(), entry.c_str()) == 0, "cannot put the entry in place");
  for (const char* program : {"prog", "/usr/bin/prog"}) {
    const int kind = platform::desktopEntryKind(program);
    require(kind >= -1 && kind <= 1, "an answer that is none of the three");
  }
  return 0;
}
