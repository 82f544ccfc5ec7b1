// The window core's own records, shared by the core's files, the backends and
// the headless driver.  The program never includes this: it reaches windows
// through the Win* calls of platform/pm_win.h.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/pm_file_dialog.h"
#include "platform/pm_win.h"
#include "platform/resources.h"
#include "platform/window_backend.h"

namespace platform::core {

enum class WindowKind : uint8_t {
  Desktop,
  Object,
  Frame,
  Client,  // a window of a registered class
  Button,
  Static,
  EntryField,
  SpinButton,
  Menu,
};

struct MenuItem {
  std::string text;
  USHORT id = 0;
  USHORT style = 0;
  USHORT attribute = 0;
  std::vector<MenuItem> submenu;
};

struct PresParam {
  ULONG id = 0;
  std::string value;  // the raw bytes of the parameter's value
};

enum class ModalKind : uint8_t { Dialog, MessageBox, FileDialog };

// One open modal window and its nested loop.
struct Modal {
  ModalKind kind = ModalKind::Dialog;
  HWND window = 0;
  ULONG resourceId = 0;  // dialogs: the template's id
  bool dismissed = false;
  ULONG result = 0;
  int closeAttempts = 0;    // times the loop ran dry while it was open
  ULONG defaultAnswer = 0;  // message boxes: the button an idle user gets
  FILEDLG* fileDialog = nullptr;
};

struct RegisteredClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG windowWords = 0;
};

struct Window {
  HWND handle = 0;
  WindowKind kind = WindowKind::Client;
  PFNWP proc = nullptr;
  ULONG classStyle = 0;
  HWND parent = 0;
  HWND owner = 0;
  std::vector<HWND> children;  // z-order, the top first
  ULONG style = 0;
  USHORT id = 0;
  std::string text;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent, origin lower left
  bool invalid = false;
  RECTL invalidRect{};
  std::vector<BYTE> words;
  std::vector<PresParam> presParams;

  // Frames and dialogs.
  ULONG frameFlags = 0;
  HWND client = 0;
  HWND menu = 0;
  HWND savedFocus = 0;
  ULONG iconId = 0;
  bool isDialog = false;

  // Buttons.
  ULONG checked = 0;
  // Entry fields and spin buttons.
  ULONG textLimit = 0;
  size_t cursor = 0;
  bool changed = false;
  // Spin buttons.
  LONG spinLow = 0, spinHigh = 0, spinValue = 0;
  // Bitmap statics: the bitmap's resource id and whether the module has it.
  USHORT bitmapId = 0;
  bool bitmapFound = false;
  // Menus.
  std::vector<MenuItem> menuItems;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG period;
  uint64_t due;
};

// The core's state.  One thread, one queue.
struct Core {
  std::vector<std::unique_ptr<Window>> slots;  // index = low 16 bits of the handle
  std::vector<USHORT> generations;
  std::vector<USHORT> freeSlots;
  Window desktop;
  Window object;
  std::vector<RegisteredClass> classes;
  std::deque<QMSG> queue;
  std::vector<HWND> invalidWindows;
  std::vector<Timer> timers;
  std::vector<Modal*> modals;  // innermost last
  HWND focus = 0;
  HWND active = 0;
  HWND menuModeFrame = 0;
  USHORT menuModeItem = 0;
  bool initialized = false;
  bool queueCreated = false;
  ERRORID lastError = 0;
};

Core& coreState();

// Forgets every window, class, message and timer: a fresh start for a test.
void resetWindowSystem();

Window* findWindow(HWND hwnd);
void setError(ERRORID error);
bool isWindowVisible(const Window& w);
HWND topLevelOf(HWND hwnd);
// The frame a help request or an input belongs to: the top-level window, or
// for a dialog the frame of its owner.
HWND helpFrameOf(HWND hwnd);
bool isInputBlocked(HWND hwnd);

// Creates a window of a built-in kind or a registered class, with WM_CREATE.
HWND createWindow(HWND parent, PCSZ windowClass, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                  HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams);
void setFocusWindow(HWND hwnd);
void activateWindow(HWND topLevel);
void raiseWindow(HWND hwnd);
void invalidateWindow(Window& w);
void postMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Takes the next message to deliver; false when no input will ever come.
bool nextMessage(QMSG& msg);
MRESULT dispatchMessage(const QMSG& msg);
// Runs a nested loop until the modal window is dismissed.
void runModalLoop(Modal& modal);
void dismissModal(HWND window, ULONG result);
Modal* modalOf(HWND window);

// A hidden top-level frame for a modal window, placed from its owner's frame
// and kept on the screen, with proc as its window procedure.
HWND createModalFrame(HWND owner, PCSZ title, ULONG style, ULONG frameFlags, LONG x, LONG y, LONG cx, LONG cy,
                      USHORT id, PFNWP proc);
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
// A click on a control, as the user gives it.
void clickControl(HWND hwnd);

// Menus.
bool loadMenu(HWND frame, const ResourceModule& module, ULONG id);
MenuItem* findMenuItem(std::vector<MenuItem>& items, USHORT id, bool commandsOnly);
void chooseMenuItem(HWND frame, USHORT id);

}  // namespace platform::core
