// The seam between the window core and the help manager: the core reports a
// help request (F1), the help manager decides which panel it means.
#pragma once

#include "platform/api/os2_types.h"

namespace platform {

// frame: the top-level frame window the request belongs to (the active
// frame, or the owner frame of the active dialog).  menuItemId: the id of the
// menu item highlighted while the menu is in menu mode, 0 when none is.
using HelpRequestHandler = void (*)(HWND frame, USHORT menuItemId);

// Installed by the help manager; nullptr: help requests are dropped.
void setHelpRequestHandler(HelpRequestHandler handler);

// Called by the core when F1 reaches default processing.
void requestHelp(HWND frame, USHORT menuItemId);

}  // namespace platform
