// QuickPick files: the 1620-byte image of the QuickPick table, loaded from
// "DEFAULT.QP" beside the executable at start-up, and opened and saved as any
// file the user picks in the file dialog.
#pragma once

#include "platform/api/os2_types.h"

// Loads "DEFAULT.QP", then the settings.  Always 1: the menu texts are to be
// rebuilt from the table.
LONG loadStartupFiles();

// Reads "DEFAULT.QP" into the table; when it cannot be opened, says so, and
// the table keeps its content.
void loadDefaultQuickPickFile();

// Lets the user pick a file and reads it into the table.  1 when a file was
// opened and read, however short; 0 after Cancel or when it cannot be opened,
// with nothing shown and the table unchanged.
LONG openQuickPickFile(HWND owner);

// Lets the user pick a name and replaces that file with the table.  When the
// save fails, says so, and the file is left as it was.
void saveQuickPickFile(HWND owner);
