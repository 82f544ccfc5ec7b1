// Reading a small file of the program's own (a history, a cache) whole.
#pragma once

#include <string>

#include "platform/api/os2_types.h"

namespace platform {

// The file's bytes, at most maxBytes of them; *cut tells that there were
// more.  NO_ERROR with nothing read when the file does not exist; another
// code when it is there but could not be read to the end of what was taken
// (a directory, a file without permission, a read error).
APIRET readSmallFile(const char* path, size_t maxBytes, std::string* bytes, bool* cut);
// The same from the file's end: its last maxBytes bytes, *cut telling that
// there were more before them.
APIRET readSmallFileEnd(const char* path, size_t maxBytes, std::string* bytes, bool* cut);

}  // namespace platform
