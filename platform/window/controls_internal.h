// What the built-in controls share: change reports to the backend,
// notifications to the owner, and reading WM_CHAR.
#pragma once

#include <string>

#include "platform/window/window_core.h"

namespace platform::core {

inline void notifyChange(HWND hwnd, WindowChange what) {
  windowBackend().windowChanged(hwnd, what);
}

// Sends msg to the control's owner; 0 when it has none.
MRESULT passToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// WM_CONTROL with the control's id and the code, the control's handle as mp2.
void notifyOwner(HWND hwnd, USHORT code);

inline bool isKeyDown(MPARAM mp1) {
  return !(SHORT1FROMMP(mp1) & KC_KEYUP);
}

// A printable character typed without Ctrl or Alt (a code point, Space
// included), or 0.
USHORT typedCharacter(MPARAM mp1, MPARAM mp2);

inline USHORT virtualKeyOf(MPARAM mp1, MPARAM mp2) {
  return (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
}

}  // namespace platform::core

namespace platform::core {

// Set-up at creation from the control data.
void initializeEntryField(Window& w, PVOID ctlData);
void initializeSpinButton(Window& w);

// A text given to an entry field by the program: cut to the text limit on a
// character boundary, the cursor after it, nothing selected.
void replaceEntryFieldText(Window& w, std::string text);

// Where an entry field's text starts, in pels from its left edge.
LONG textOriginOf(const Window& w);

}  // namespace platform::core
