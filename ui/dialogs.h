// The procedures of the three dialogs that edit the program's data.  Each
// fills its controls at WM_INITDLG and stores them back on OK; OK and Cancel
// both end the dialog with 1.  The About box has no procedure of its own.
#pragma once

#include "platform/api/pm_win.h"

// Dialog 1000, "Edit Program Properties": QuickPick entry appState.editIndex.
MRESULT EditEntryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialog 1100, "Options": floatEnabled and floatInterval.
MRESULT GeneralOptionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialog 1200, "Tarvo Options": sessionOption.
MRESULT SessionOptionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
