// Where the main window goes: the frame on the desktop and the command entry
// field in its client, chosen by the screen size.
#pragma once

#include "platform/api/os2_types.h"

// Writes framePlacement and entryPlacement of appState.  0 when the screen is
// one of the three sizes the placement table knows; 1 for any other size,
// which gets a placement sized from the system font instead.
LONG placeByScreenSize();
