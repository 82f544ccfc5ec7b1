#include "platform/filesys/small_file.h"

#include "platform/filesys/file_system.h"

namespace platform {

APIRET readSmallFile(const char* path, size_t maxBytes, std::string* bytes, bool* cut) {
  bytes->clear();
  *cut = false;
  FileHandle file;
  const APIRET opened = openFileForReading(path, &file);
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return NO_ERROR;
  if (opened != NO_ERROR) return opened;
  APIRET rc = NO_ERROR;
  char buffer[16384];
  for (;;) {
    ULONG got = 0;
    rc = readFile(file, buffer, sizeof buffer, &got);
    if (rc != NO_ERROR || got == 0) break;
    if (bytes->size() + got > maxBytes) {
      bytes->append(buffer, maxBytes - bytes->size());
      *cut = true;
      break;
    }
    bytes->append(buffer, got);
  }
  (void)closeFile(file);  // read only: a failing close loses nothing
  return rc;
}

}  // namespace platform
