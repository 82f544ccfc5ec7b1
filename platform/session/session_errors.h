// The one translation from this machine's errno values to the session
// manager's return codes.
#pragma once

#include "platform/api/os2_types.h"

namespace platform {

// Never returns 0 and never passes an errno value through: every value it does
// not know becomes ERROR_GEN_FAILURE.
APIRET sessionErrorFromErrno(int error);

}  // namespace platform
