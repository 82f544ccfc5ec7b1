// The state the whole user interface shares: one record for the process,
// touched only by the user-interface thread.  The settings and the QuickPick
// table are records of their own (files/settings.h, launch/quick_pick.h);
// the window procedures reach them directly.
#pragma once

#include "platform/api/pm_help.h"
#include "platform/api/pm_win.h"

// The longest command the entry field takes, in characters.
inline constexpr USHORT commandEntryLimit = 50;

// A lower-left corner and a size, in pels.
struct Placement {
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  bool operator==(const Placement&) const = default;
};

struct AppState {
  HWND frameWindow;          // the main frame: placed, raised by the float timer, owner of the dialogs
  HWND clientWindow;         // its client, class "Tarvo": parent and owner of the entry field
  HWND entryField;           // the command entry field, id 1000; 0 if it could not be made
  HMQ messageQueue;          // the thread's message queue
  QMSG queueMessage;         // the message record of the main message loop
  HAB anchorBlock;           // the anchor block every anchor-taking call is given
  Placement framePlacement;  // the frame on the desktop, from placeByScreenSize
  Placement entryPlacement;  // the entry field in the client, from placeByScreenSize
  LONG editIndex;            // 1..5 while the Edit dialog of that entry is open, else 0
  HELPINIT helpInit;         // the help-instance request, filled once at start-up
  HWND helpInstance;         // the help instance; 0 when help is unavailable
  LONG menuNeedsRefresh;     // 1 until the first WM_PAINT has written the QuickPick captions
  LONG timerRunning;         // 1 while the float timer runs
};

// The one record of the process: all zero but menuNeedsRefresh.
extern AppState appState;

// The record as the process starts with it.
AppState initialAppState();
