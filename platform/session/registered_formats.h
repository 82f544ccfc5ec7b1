// The formats registered with the kernel beside its own (binfmt_misc): an
// emulator for another machine's programs, a runtime for some file type.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Whether an enabled entry of the kernel's binfmt_misc table takes the file
// at path, whose first size bytes are head: its magic bytes (under its mask)
// at its offset, or its file name extension.  The table is read from
// directory; where it is not mounted, nothing is registered.
bool registeredFormatTakes(const std::string& path, const unsigned char* head, size_t size,
                           const std::string& directory = "/proc/sys/fs/binfmt_misc");

}  // namespace platform
