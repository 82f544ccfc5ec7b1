// The headless backend's own file dialog: a window of the core's with a
// file name field, OK and Cancel, which the scripted user fills in.  The
// window core keeps its modal record and runs the nested loop, as it does
// for the desktop's dialog; this window answers through the same call.
#pragma once

#include "platform/window/window_backend.h"
#include "platform/window/window_core.h"

namespace platform::headless {

// Makes the dialog for the core's record; it shows once the core's loop
// for it runs (showFileDialogsDue).
bool showOwnFileDialog(HWND record, const FileDialogRequest& request);
// Shows the dialogs whose loop runs now, and records each as shown;
// destroys those that have answered.
void showFileDialogsDue();
void closeOwnFileDialog(HWND record);
// The dialog window for the innermost file dialog's record, 0 when none.
HWND ownFileDialogOf(HWND record);
void forgetOwnFileDialogs();

// Records a file dialog the core shows as the program asked for it.
void recordShownFileDialog(const core::Modal& m);

}  // namespace platform::headless
