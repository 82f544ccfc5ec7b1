#include "platform/filesys/small_file.h"

#include <unistd.h>

#include "platform/filesys/file_system.h"
#include "platform/filesys/file_system_calls.h"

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

APIRET readSmallFileEnd(const char* path, size_t maxBytes, std::string* bytes, bool* cut) {
  bytes->clear();
  *cut = false;
  FileHandle file;
  const APIRET opened = openFileForReading(path, &file);
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return NO_ERROR;
  if (opened != NO_ERROR) return opened;
  struct stat status {};
  APIRET rc = NO_ERROR;
  if (fileSystemCalls().fstat(file, &status) != 0) {
    rc = ERROR_READ_FAULT;
  } else if (static_cast<size_t>(status.st_size) > maxBytes) {
    // Seeking is no call a test needs to break: a failure reads from the
    // start, and the file then counts as cut, not read whole.
    *cut = lseek(file, status.st_size - static_cast<off_t>(maxBytes), SEEK_SET) >= 0;
    if (!*cut) rc = ERROR_READ_FAULT;
  }
  char buffer[16384];
  while (rc == NO_ERROR) {
    ULONG got = 0;
    rc = readFile(file, buffer, sizeof buffer, &got);
    if (rc != NO_ERROR || got == 0) break;
    // A file that grows while it is read gives no more than was asked for.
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
