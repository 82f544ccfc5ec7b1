// The window core's own records and functions, shared by the core's files and
// the headless backend.  The program never includes this: it reaches windows
// through the Win* calls of platform/api/pm_win.h; a desktop backend reads
// through platform/window/window_view.h.
#pragma once

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/pm_file_dialog.h"
#include "platform/api/pm_win.h"
#include "platform/api/resources.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_state.h"

namespace platform::core {

enum class ModalKind : uint8_t { Dialog, MessageBox, FileDialog };

// One open modal window and its nested loop.
struct Modal {
  ModalKind kind = ModalKind::Dialog;
  HWND window = 0;
  ULONG resourceId = 0;  // dialogs: the template's id
  bool dismissed = false;
  ULONG result = 0;
  // The call as the program made it: its parent and owner arguments, and a
  // message box's MB_ style.
  HWND requestedParent = 0;
  HWND requestedOwner = 0;
  ULONG style = 0;
  FILEDLG* fileDialog = nullptr;
  bool shownByBackend = false;   // file dialogs: the backend shows it
  bool backendAnswered = false;  // and has answered
};

struct RegisteredClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG windowWords = 0;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG period;
  uint64_t due;
};

// A window between WinBeginPaint and WinEndPaint, and what it paints.
struct PaintScope {
  HWND hwnd;
  RECTL clip;
};

// Freed handle slots are reused only while at least this many are free.
inline constexpr size_t kSpareSlots = 4096;

// The core's state.  One thread, one queue.
struct Core {
  std::vector<std::unique_ptr<Window>> slots;  // index = low 16 bits of the handle
  std::vector<USHORT> generations;
  std::deque<USHORT> freeSlots;  // oldest first
  Window desktop;
  Window object;
  std::vector<RegisteredClass> classes;
  std::deque<QMSG> queue;
  std::vector<HWND> invalidWindows;  // to be offered WM_PAINT by the queue
  std::vector<PaintScope> painting;  // innermost last
  std::vector<Timer> timers;
  std::vector<Modal*> modals;  // innermost last
  HWND focus = 0;
  HWND active = 0;
  // Menu mode: the frame whose menu bar has it (0: none), the submenu heads
  // open from the bar down, and the highlighted item (0: none).
  HWND menuModeFrame = 0;
  std::vector<USHORT> menuOpenPath;
  USHORT menuModeItem = 0;
  // Whether the highlighted item is the last open submenu's own head (the
  // pointer rests on it), not an item inside that submenu: a head and an
  // item of its submenu may share an id.
  bool menuModeItemIsOpenHead = false;
  // Texts of posted WMP_INSERTTEXT and WMP_PASTE messages, until delivered.
  std::list<std::string> postedTexts;
  bool initialized = false;
  bool queueCreated = false;
  bool endRequested = false;  // the desktop asked the program to end; asked once
  ERRORID lastError = 0;
};

Core& coreState();

// Forgets every window, class, message and timer: a fresh start for a test.
void resetWindowSystem();

Window* findWindow(HWND hwnd);
// Gives the window a handle and keeps it (0: no handle is left); frees the
// handle of a destroyed window.
HWND allocateHandle(std::unique_ptr<Window> w);
void releaseHandle(HWND hwnd);
// A window other than the desktop and the object window, or null.
Window* findRealWindow(HWND hwnd);
// findRealWindow, setting PMERR_INVALID_HWND when there is none.
Window* findOrFail(HWND hwnd);

// Built-in classes are integer atoms (0xFFFF00nn); others are registered.
bool isBuiltinClass(PCSZ windowClass);
const RegisteredClass* findClass(PCSZ name);

// The tree.  Children are kept in z-order, the top first.
bool isTopLevel(const Window& w);
// Whether a backend shows the window: all but the object windows.
bool mirroredByBackend(const Window& w);
void removeChild(Window& parent, HWND child);
void insertChild(Window& parent, HWND child, HWND insertBehind);
bool isAncestor(HWND ancestor, HWND hwnd);

// Painting.
bool paintedByProcedure(const Window& w);
void invalidateTree(Window& w);
void validate(Window& w);
void validateTree(Window& w);

// Puts a frame's client into the frame's interior.
void layoutClient(Window& frame);
void setError(ERRORID error);
bool isWindowVisible(const Window& w);
// The kinds a click gives the keyboard focus to.
bool takesFocus(const Window& w);
// The controls of the group that holds child: from the nearest WS_GROUP
// control at or before it up to the next WS_GROUP control, in template order.
std::vector<HWND> groupOf(const Window& dialog, HWND child);
HWND topLevelOf(HWND hwnd);
// The frame a help request or an input belongs to: the top-level window, or
// for a dialog the frame of its owner.
HWND helpFrameOf(HWND hwnd);
bool isInputBlocked(HWND hwnd);

// What the core itself gives a window at creation, beyond the Win* call's
// arguments, so that the backend knows it from windowCreated on.
struct CreateExtras {
  PFNWP proc = nullptr;  // in place of the class's procedure
  bool isDialog = false;
  ULONG iconId = 0;
};

// Creates a window of a built-in kind or a registered class, with WM_CREATE.
HWND createWindow(HWND parent, PCSZ windowClass, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                  HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams,
                  const CreateExtras* extras = nullptr);
void setFocusWindow(HWND hwnd);
void activateWindow(HWND topLevel);
void raiseWindow(HWND hwnd);
// Marks the whole window, or a rectangle of it, for painting and tells the
// backend.
void invalidateWindow(Window& w);
void addInvalidRect(Window& w, const RECTL& rect);
void postMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Posts a message whose mp1 is a text the core keeps until it is delivered.
void postText(HWND hwnd, ULONG msg, std::string_view text, MPARAM mp2 = MPVOID);

// The interior of a frame, in the frame's coordinates.
FrameDecorations frameDecorations(ULONG frameFlags, ULONG style);
RECTL frameInterior(const Window& frame);

// A colour as WinFillRect takes it (SYSCLR_*, CLR_*), as 0x00RRGGBB.
RgbColor resolveColor(LONG color);
inline constexpr LONG kSysColorDialogBackground = -31;

// The core's own input messages: what a backend reported, posted in the
// order it came and turned into the platform's messages by translateInput
// when a loop takes it.  No window procedure sees them.
inline constexpr ULONG WMP_INPUTKEY = 0x0F20;            // mp1, mp2: as WM_CHAR
inline constexpr ULONG WMP_INPUTTEXT = 0x0F21;           // mp1: posted text
inline constexpr ULONG WMP_INPUTPASTE = 0x0F22;          // hwnd; mp1: posted text
inline constexpr ULONG WMP_INPUTMOUSE = 0x0F23;          // hwnd; mp1: x, y; mp2: WM_BUTTON* or WM_MOUSEMOVE
inline constexpr ULONG WMP_INPUTCLICK = 0x0F24;          // hwnd
inline constexpr ULONG WMP_INPUTSPIN = 0x0F25;           // hwnd; mp1: up; mp2: pressed
inline constexpr ULONG WMP_INPUTMENUCHOICE = 0x0F26;     // hwnd: frame; mp1: item id
inline constexpr ULONG WMP_INPUTMENUHIGHLIGHT = 0x0F27;  // hwnd: frame; mp1: item id
inline constexpr ULONG WMP_INPUTMENUEND = 0x0F28;
inline constexpr ULONG WMP_INPUTCLOSE = 0x0F29;        // hwnd: top-level window
inline constexpr ULONG WMP_INPUTACTIVATE = 0x0F2A;     // hwnd: top-level window; mp1: active
inline constexpr ULONG WMP_INPUTMOVED = 0x0F2B;        // hwnd: top-level window; mp1, mp2: x, y
inline constexpr ULONG WMP_INPUTRESIZED = 0x0F2C;      // hwnd: top-level window; mp1, mp2: cx, cy
inline constexpr ULONG WMP_INPUTFILEDIALOG = 0x0F2D;   // hwnd: the dialog; mp1: posted text; mp2: ok
inline constexpr ULONG WMP_INPUTHELPLINK = 0x0F2E;     // hwnd: help instance; mp1: panel id
inline constexpr ULONG WMP_INPUTHELPCLOSED = 0x0F2F;   // hwnd: help instance
inline constexpr ULONG WMP_HELPVIEWERCLOSED = 0x0F30;  // to the help instance's procedure
inline constexpr ULONG WMP_INPUTENDREQUEST = 0x0F40;   // the desktop asks the program to end
inline constexpr ULONG WMP_INPUTSAVEREQUEST = 0x0F41;  // mp1, mp2: the function and data told when done
inline constexpr ULONG WMP_SAVEAPPLICATIONS =
    0x0F42;  // mp1, mp2: as WMP_INPUTSAVEREQUEST; the saves, then done
inline constexpr ULONG WMP_INPUTCOMEFORWARD = 0x0F43;  // another start asked this one to come forward
inline bool isInputMessage(ULONG msg) {
  return (msg >= WMP_INPUTKEY && msg <= WMP_INPUTHELPCLOSED) || msg == WMP_INPUTENDREQUEST ||
         msg == WMP_INPUTSAVEREQUEST || msg == WMP_INPUTCOMEFORWARD;
}
// Turns an input message into the message to deliver (true), or acts on it
// itself or drops it (false).
bool translateInput(QMSG& msg);
// Frees the text of a posted text message.
void releaseText(MPARAM text);

// Menu mode.  highlightMenuItem enters it (WM_INITMENU to the frame the
// first time), highlights the item, opens the submenus on its way and sends
// WM_MENUSELECT; endMenuMode leaves it.
// With parentHead, the item is the one in that submenu (an id can stand
// for a head and an item of its submenu alike).
void highlightMenuItem(HWND frame, USHORT id, USHORT parentHead = 0);
// Moves menu mode to these open submenus and this highlight: WM_INITMENU to
// the frame on entering and for each submenu that opens, WM_MENUSELECT for
// the highlight (none for item 0).
void setMenuMode(HWND frame, std::vector<USHORT> path, USHORT item);
void endMenuMode();
// F10, or Alt and a mnemonic letter, typed while target has the focus:
// enters menu mode of target's frame (true), or is no menu key (false).
bool enterMenuModeByKey(HWND target, MPARAM mp1, MPARAM mp2);

// The window manager moved or sized a top-level window (its outer
// rectangle): WM_MOVE, and WM_SIZE to the client (or the frame without one).
void moveTopLevel(HWND topLevel, LONG x, LONG y);
void sizeTopLevel(HWND topLevel, LONG cx, LONG cy);

// The answer of a file dialog the backend showed.
void finishBackendFileDialog(HWND dialog, bool ok, const std::string& fullName);

// Takes the next message to deliver; false when no input will ever come.
bool nextMessage(QMSG& msg);
MRESULT dispatchMessage(const QMSG& msg);
// Runs a nested loop until the modal window is dismissed.
void runModalLoop(Modal& modal);
void dismissModal(HWND window, ULONG result);
// The id of a message box's text.
inline constexpr USHORT kMessageBoxTextId = 100;
// What Cancel, Escape and Close answer in a message box: MBID_CANCEL when it
// has that button, else its only button; 0 when it has several and no Cancel.
ULONG messageBoxCancelAnswer(HWND box);
// Puts name, NUL-padded, into the dialog's szFullFile; false, and nothing
// stored, when there is no dialog record or the name does not fit.
bool storeFullFile(FILEDLG* fd, const std::string& name);
Modal* modalOf(HWND window);

// A hidden top-level dialog frame for a modal window, placed from the frame
// of placeFrom and kept on the screen, owned by owner, with proc as its
// window procedure.
HWND createModalFrame(HWND placeFrom, HWND owner, PCSZ title, ULONG style, ULONG frameFlags, LONG x, LONG y,
                      LONG cx, LONG cy, USHORT id, PFNWP proc);

// The steps of runModalWindow, for a dialog whose procedure runs between
// them: enterModal disables the owner's frame and ends menu mode; showModal
// shows, raises and focuses the modal window; leaveModal destroys it and
// gives back the owner and the focus.
struct ModalScope {
  HWND previousActive;
  HWND previousFocus;
  std::vector<HWND> disabled;  // the top-levels the modal window disabled
};
ModalScope enterModal(Modal& modal, HWND owner);
void showModal(Modal& modal, HWND focus);
void leaveModal(Modal& modal, const ModalScope& scope);
// Shows the modal window, gives focus the keyboard, disables the owner's
// frame, runs the nested loop, then destroys the window; gives the result.
ULONG runModalWindow(Modal& modal, HWND owner, HWND focus);

// Dialog units to pels with the system font.
LONG dialogUnitsToPelsX(LONG du);
LONG dialogUnitsToPelsY(LONG du);

// The resources of a module handle: 0 is the program's own.
const ResourceModule* resourceModuleOf(HMODULE hmod);

// Built-in window procedures.
MRESULT FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SpinButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Control set-up at creation, from control data and presentation parameters.
void initializeControl(Window& w, PVOID ctlData);
void parsePresParams(Window& w, const void* block);
// What a click does once its press has moved the focus: a button is pressed.
void clickControl(HWND hwnd);

// Menus.
bool loadMenu(HWND frame, const ResourceModule& module, ULONG id);
MenuItem* findMenuItem(std::vector<MenuItem>& items, USHORT id, bool commandsOnly);
void chooseMenuItem(HWND frame, USHORT id);

}  // namespace platform::core
