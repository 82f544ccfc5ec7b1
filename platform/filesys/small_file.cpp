#include "platform/filesys/small_file.h"

#include <unistd.h>

#include "platform/filesys/file_system.h"
#include "platform/filesys/file_system_calls.h"

namespace platform {

namespace {

// Appends what is left of an open file to *bytes, never more than maxBytes
// in all; *cut tells that the file had more (one that grows while it is
// read gives no more than was asked for).
APIRET readRest(FileHandle file, size_t maxBytes, std::string* bytes, bool* cut) {
  char buffer[16384];
  for (;;) {
    ULONG got = 0;
    const APIRET rc = readFile(file, buffer, sizeof buffer, &got);
    if (rc != NO_ERROR || got == 0) return rc;
    if (bytes->size() + got > maxBytes) {
      bytes->append(buffer, maxBytes - bytes->size());
      *cut = true;
      return NO_ERROR;
    }
    bytes->append(buffer, got);
  }
}

}  // namespace

APIRET readSmallFile(const char* path, size_t maxBytes, std::string* bytes, bool* cut) {
  bytes->clear();
  *cut = false;
  FileHandle file;
  const APIRET opened = openFileForReading(path, &file);
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return NO_ERROR;
  if (opened != NO_ERROR) return opened;
  const APIRET rc = readRest(file, maxBytes, bytes, cut);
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
    // Only the last maxBytes are read. A seek that fails (not a call the
    // tests break) makes the file unreadable, so it is never replaced by a
    // part of itself.
    *cut = lseek(file, status.st_size - static_cast<off_t>(maxBytes), SEEK_SET) >= 0;
    if (!*cut) rc = ERROR_READ_FAULT;
  }
  if (rc == NO_ERROR) rc = readRest(file, maxBytes, bytes, cut);
  (void)closeFile(file);  // read only: a failing close loses nothing
  return rc;
}

}  // namespace platform
