// The names in a directory, with what each one is, for completing names the
// user types.  Nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;   // a directory, or a link to one
  bool isExecutable = false;  // an ordinary file, or a link to one, that this user may run
};

// The entries of the directory, without "." and "..", in no order.  The
// executable test costs a system call an ordinary file; without
// checkExecutable it is not made and isExecutable stays false.
APIRET readDirectoryEntries(const char* path, bool checkExecutable, std::vector<DirectoryEntry>* entries);

// The directory's modification time in nanoseconds, which changes whenever a
// name is added to it or taken from it; false when it is no directory.
bool queryDirectoryTime(const char* path, int64_t* nanoseconds);

}  // namespace platform
