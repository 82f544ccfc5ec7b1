// Replaces a file's contents as the program's saves do, for the tests that
// kill a save on its way:  replace_file [--named] PATH TEXT
// --named: as on a file system without unnamed files, so the temporary file
// has a name from the start.
#include <cstdio>
#include <cstring>

#include "platform/filesys/file_system.h"
#include "platform/filesys/file_system_calls.h"

namespace {

class WithoutUnnamedFiles : public platform::FileSystemCalls {
 public:
  int open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return FileSystemCalls::open(path, flags, mode);
  }
};

}  // namespace

int main(int argc, char** argv) {
  WithoutUnnamedFiles named;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--named") == 0) {
    platform::setFileSystemCalls(&named);
    first = 2;
  }
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: %s [--named] PATH TEXT\n", argv[0]);
    return 2;
  }
  const APIRET rc = platform::replaceFileContents(argv[first], argv[first + 1],
                                                  static_cast<ULONG>(std::strlen(argv[first + 1])));
  if (rc != NO_ERROR) std::fprintf(stderr, "%s: error %u\n", argv[0], static_cast<unsigned>(rc));
  return rc == NO_ERROR ? 0 : 1;
}
