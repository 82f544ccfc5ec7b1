// The one way Tarvo starts a program: a complete session start request,
// handed to the session manager, with the error box when it refuses.
#pragma once

#include "platform/api/os2_types.h"

// Starts programName as a new, independent session.  inputs may be null (no
// argument text).  A nonzero return code from the session manager is shown in
// the "Fatal Error!" box, its text errorFormat with the code for its "%d".
// The return code is given back once the box is closed.
APIRET launchSession(const char* title, const char* programName, const char* inputs, USHORT sessionType,
                     const char* errorFormat);
