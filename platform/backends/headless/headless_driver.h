// The headless backend's test driver: a user who acts from a script while
// the program's loops run, or at once between loops, and the means to read
// back what that user would see.
//
// The headless backend draws nothing; windows, queue and dispatch are the
// window core's own.  Its clock is virtual: it starts at 0 and moves only
// through advanceClock.  Its system font is 8 pels wide on average and 16
// high, so one dialog unit is 2 pels across and 2 pels up.  The screen is
// 1024 x 768 unless set otherwise.
//
// The script: schedule() queues actions.  Whenever a message loop (the
// program's own, a dialog's, a message box's or a file dialog's) has nothing
// left to deliver, the next action runs.  When the script is empty, an open
// dialog is closed as a user would close it (Escape), a message box takes
// its default button, a file dialog takes the answer queued with
// platform::queueFileDialogAnswer or Cancel, and the program's WinGetMsg
// returns FALSE as for WM_QUIT, so a whole run ends by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/pm_win.h"
#include "platform/window/window_backend.h"

namespace platform::headless {

// A fresh window system: no windows, classes, messages or timers; clock 0;
// screen 1024 x 768; no script; no recorded boxes, file dialogs or beeps; the
// program's own resource module back in place.
void reset();

// A backend that hears every call the core makes of the headless backend
// (a test's recording backend), after the headless backend has acted on it;
// nullptr: none.  Its showFileDialog answer counts; its other answers do not.
// reset() leaves it in place.
void setRecorder(WindowBackend* recorder);

// --- The script -----------------------------------------------------------

using Action = std::function<void()>;
void schedule(Action action);
// An action that waits until ready() holds.  While the next action is not
// ready, a loop that goes idle has no input left: a message box or dialog
// open meanwhile is closed as by an idle user, and the outer loop gets the
// action.  So a script need not know which warning boxes come first.
void scheduleWhen(std::function<bool()> ready, Action action);
// An action still waiting when the program's own loop goes idle ends the
// run with it left in the script: scriptLength() tells.
// Waits until no dialog, message box or file dialog is open.
void scheduleOutsideModals(Action action);
// Waits until the innermost open modal window is the dialog of this
// template id.
void scheduleInModal(ULONG resourceId, Action action);
size_t scriptLength();

// --- What the user does (posts input at once; outside a loop, follow with
// runUntilIdle to have it delivered) -------------------------------------

// Types each character into the focus window as a key press; text beyond
// ASCII (UTF-8) arrives as text from the desktop, as an input method gives it.
void typeText(std::string_view text);
// Text from the desktop's input method, in UTF-8, all at once.
void typeUtf8(std::string_view text);
// Mouse button 1 to 3 pressed or released on a window at (x, y), in the
// window's coordinates; clicks 2 is the second press of a double click.
void mouseButton(HWND hwnd, int button, bool down, LONG x, LONG y, int clicks = 1);
// The pointer moved with a button held.
void mouseMove(HWND hwnd, LONG x, LONG y);
// A spin button's up or down arrow pressed or released.
void spinArrow(HWND spinButton, bool up, bool pressed);
// The desktop's clipboard, or its primary selection: what the user copied
// in any program, and what a paste gives.
void setClipboard(std::string_view text, bool primary = false);
std::string clipboardText(bool primary = false);
// A virtual key (VK_), with KC_SHIFT, KC_CTRL, KC_ALT, KC_KEYUP, KC_PREVDOWN
// as asked; Enter, Escape, Tab, Backspace and Space carry their character.
void pressKey(USHORT virtualKey, USHORT flags = 0, UCHAR repeat = 1);
// A character key without a virtual key.
void pressChar(char character, USHORT flags = 0);
void click(HWND hwnd);
// Clicks the control with this id in the innermost open modal window.
bool clickDialogItem(USHORT id);
// Chooses a menu item of the frame's menu bar (0: the topmost frame that has
// one).  False when there is no such menu bar.
bool chooseMenuItem(USHORT id, HWND frame = 0);
// Menu mode with this item highlighted; F1 then asks for its help, Escape
// ends menu mode.
bool highlightMenuItem(USHORT id, HWND frame = 0);
// The system menu's Close of a top-level window.
void closeWindow(HWND topLevel);
// Presses the open message box's button with this MBID_ value.
bool answerMessageBox(ULONG buttonId);
// Types the name into the open file dialog and presses OK, or presses Cancel.
bool answerFileDialog(std::string_view fullName);
bool cancelFileDialog();

void setScreenSize(LONG cx, LONG cy);
// Moves the virtual clock on; each timer tick on the way gives its WM_TIMER
// in due order (delivered before the clock moves further).
void advanceClock(uint64_t ms);
uint64_t clock();

// Delivers everything there is, running scripted actions when idle, until
// nothing is left.  Returns true if WM_QUIT was taken on the way.  Called
// from inside a scripted action, it returns to the action once nothing is
// left, so a modal window that opens there has no user: its loop ends
// unanswered, as when no input will come, and the quit that ends it is
// among what this call takes.  Have the action schedule what the modal
// window needs (scheduleInModal) before the input that opens it.
bool runUntilIdle();

// --- What the user sees ---------------------------------------------------

std::string windowText(HWND hwnd);
// The text of a menu item of the frame's menu bar or its submenus ("" when
// there is no such item).
std::string menuItemText(USHORT id, HWND frame = 0);
USHORT menuItemAttribute(USHORT id, HWND frame = 0);

enum class ModalKind { Dialog, MessageBox, FileDialog };
struct OpenModal {
  ModalKind kind;
  HWND window;
  ULONG resourceId;  // dialogs: the template's id
  std::string title;
};
// The innermost open dialog, message box or file dialog.
std::optional<OpenModal> openModal();
size_t openModalCount();

// Controls of the innermost open modal window, by id.
HWND dialogItem(USHORT id);
bool isChecked(USHORT id);
std::string itemText(USHORT id);
LONG spinValue(USHORT id);

// Visible top-level windows, the top first.
std::vector<HWND> zOrder();
HWND focusWindow();
HWND activeWindow();

struct Beep {
  ULONG frequency;
  ULONG duration;
};
const std::vector<Beep>& beeps();

}  // namespace platform::headless
