// The window procedure of the main window's client, window class "Tarvo".
#pragma once

#include "platform/api/pm_win.h"

MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Writes the item text "#k - caption" of QuickPick entry k (1..5) into the
// menu bar.
void setQuickPickItemText(HWND menu, LONG k);
