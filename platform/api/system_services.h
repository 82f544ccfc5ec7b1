// Base services other than sessions and files: the module's own name and the
// speaker.
#pragma once

#include "platform/api/os2_types.h"

// Stores the fully qualified path of the module's executable in pch (cbName
// bytes, NUL included).  Returns ERROR_BAD_LENGTH-style failures as
// ERROR_FILENAME_EXCED_RANGE when the path does not fit.
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);

// Sounds a tone of the given frequency (Hz) and duration (ms).
APIRET DosBeep(ULONG frequency, ULONG duration);
