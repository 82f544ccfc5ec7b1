// The main window: loads the QuickPick table and the settings when it is
// created and saves the settings when it goes, turns the menu commands into
// file operations, dialogs, launches and help, starts the typed command on
// Enter and keeps the float timer that brings the frame to the top.
#include "ui/main_window.h"

#include <cstdio>
#include <cstring>

#include "files/quick_pick_files.h"
#include "files/settings.h"
#include "launch/quick_pick.h"
#include "launch/typed_command.h"
#include "platform/api/pm_help.h"
#include "resources/resource_ids.h"
#include "ui/app_state.h"
#include "ui/command_field.h"
#include "ui/dialogs.h"

namespace {

HWND frameMenu() {
  return WinWindowFromID(appState.frameWindow, FID_MENU);
}

void setAllQuickPickItemTexts() {
  const HWND menu = frameMenu();
  for (LONG k = 1; k <= QUICKPICK_ENTRIES; ++k) setQuickPickItemText(menu, k);
}

// The first paint is the moment the menu shows the table that WM_CREATE
// loaded, and the float timer starts if the loaded settings ask for it.
void refreshMenuAtFirstPaint() {
  setAllQuickPickItemTexts();
  if (settings.floatEnabled == 1) WinSendMsg(appState.frameWindow, UM_APPLYFLOAT, MPVOID, MPVOID);
  appState.menuNeedsRefresh = 0;
}

void paintBackground(HWND hwnd) {
  RECTL update{};
  const HPS hps = WinBeginPaint(hwnd, 0, &update);
  WinFillRect(hps, &update, SYSCLR_WINDOW);
  WinEndPaint(hps);
}

// The timer's period in milliseconds.  The options dialog gives 0..60
// seconds; a value outside that range can only come from a settings file
// this program did not write.  A larger one is held to 60 seconds, and a
// negative one, whose nearest value 0 would raise the window as often as
// the timers allow, to the default 30 seconds.
ULONG floatPeriod() {
  constexpr LONG longest = 60, standard = 30;
  LONG seconds = settings.floatInterval;
  if (seconds < 0) seconds = standard;
  if (seconds > longest) seconds = longest;
  return static_cast<ULONG>(seconds) * 1000;
}

// Makes the float timer follow floatEnabled and floatInterval.  Starting it
// while it runs replaces it with the new period.  A floatEnabled other than
// 0 and 1 (only a foreign settings file holds one) leaves the timer as it is.
void applyFloatSettings(HWND hwnd) {
  if (settings.floatEnabled == 1) {
    WinStartTimer(appState.anchorBlock, hwnd, TID_FLOAT, floatPeriod());
    appState.timerRunning = 1;
  } else if (appState.timerRunning == 1 && settings.floatEnabled == 0) {
    WinStopTimer(appState.anchorBlock, hwnd, TID_FLOAT);
    appState.timerRunning = 0;
  }
}

// On top of the z-order, without moving, sizing or activating the frame.
void raiseFrameToTop() {
  WinSetWindowPos(appState.frameWindow, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

// The main Enter key, pressed (auto-repeats included, whatever Shift, Ctrl
// or Alt), starts the command in the entry field; a command that started
// enters the history.  True when the command was started.
bool startTypedCommandOnEnter(MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return false;
  if (!(flags & KC_VIRTUALKEY)) return false;
  if (SHORT2FROMMP(mp2) != VK_NEWLINE) return false;
  // The buffer takes every character the field holds and the NUL, so the
  // program started is the one the user typed.
  char command[commandEntryLimit + 1] = "";
  WinQueryWindowText(appState.entryField, sizeof command, command);
  noteTypedCommandStart(command, launchTypedCommand(command, settings.sessionOption) == NO_ERROR);
  return true;
}

void openQuickPickFileIntoMenu() {
  if (openQuickPickFile(appState.frameWindow) == 1) setAllQuickPickItemTexts();
}

void editQuickPickEntry(LONG k) {
  appState.editIndex = k;
  const ULONG result =
      WinDlgBox(HWND_DESKTOP, appState.frameWindow, EditEntryDlgProc, 0, IDD_EDITENTRY, nullptr);
  if (result != 0) setQuickPickItemText(frameMenu(), k);
  appState.editIndex = 0;
}

void showGeneralHelp() {
  if (appState.helpInstance != 0)
    WinSendMsg(appState.helpInstance, HM_DISPLAY_HELP, MPFROMSHORT(PANEL_EXTENDED),
               MPFROMSHORT(HM_RESOURCEID));
}

// The menu bar's commands.  Results of the dialogs other than the Edit
// dialog are of no use to the program.
void runMenuCommand(HWND hwnd, USHORT command) {
  switch (command) {
    case IDM_OPEN:
      openQuickPickFileIntoMenu();
      break;
    case IDM_SAVEAS:
      saveQuickPickFile(appState.frameWindow);
      break;
    case IDM_EXIT:
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      break;
    case IDM_GENERALOPTIONS:
      (void)WinDlgBox(HWND_DESKTOP, appState.frameWindow, GeneralOptionsDlgProc, 0, IDD_GENERALOPTIONS,
                      nullptr);
      break;
    case IDM_SESSIONOPTIONS:
      (void)WinDlgBox(HWND_DESKTOP, appState.frameWindow, SessionOptionsDlgProc, 0, IDD_SESSIONOPTIONS,
                      nullptr);
      break;
    case IDM_QUICKPICK + 1:
    case IDM_QUICKPICK + 2:
    case IDM_QUICKPICK + 3:
    case IDM_QUICKPICK + 4:
    case IDM_QUICKPICK + 5:
      launchQuickPickEntry(command - IDM_QUICKPICK);
      break;
    case IDM_EDIT + 1:
    case IDM_EDIT + 2:
    case IDM_EDIT + 3:
    case IDM_EDIT + 4:
    case IDM_EDIT + 5:
      editQuickPickEntry(command - IDM_EDIT);
      break;
    case IDM_ABOUT:
      // Owned by the client, not the frame; the platform's default dialog
      // processing is all the About box needs.
      (void)WinDlgBox(HWND_DESKTOP, appState.clientWindow, WinDefDlgProc, 0, IDD_ABOUT, nullptr);
      break;
    case IDM_GENERALHELP:
      showGeneralHelp();
      break;
    default:
      break;
  }
}

}  // namespace

void setQuickPickItemText(HWND menu, LONG k) {
  const QuickPickEntry& entry = quickPickEntry(k);
  // A caption counts to its first NUL and never past its 30 bytes, so the
  // text is at most 35 characters.
  const int captionLength = static_cast<int>(strnlen(entry.caption, sizeof entry.caption));
  char text[40];
  std::snprintf(text, sizeof text, "#%d - %.*s", static_cast<int>(k), captionLength, entry.caption);
  WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(static_cast<USHORT>(IDM_QUICKPICK + k)), MPFROMP(text));
}

// Every message the main window acts on; everything else goes to the
// platform's default processing (a close from the system menu among them,
// which ends the message loop).
MRESULT MainWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      appState.menuNeedsRefresh = loadStartupFiles();
      return 0;
    case WM_DESTROY:
      (void)saveSettings();  // a failure has shown its box; the program ends all the same
      return 0;
    case WM_SAVEAPPLICATION:
      // The desktop's session is ending or being saved: the settings are
      // written now as well, so that a logout that never lets the program
      // reach WM_DESTROY keeps them.  A failed save is told to the asker.
      return MRFROMLONG(saveSettings() ? 0 : 1);
    case UM_APPLYFLOAT:
      applyFloatSettings(hwnd);
      return 0;
    case WM_COMEFORWARD:
      // Another start found this one: what the user types next is a command.
      if (appState.entryField != 0) WinSetFocus(HWND_DESKTOP, appState.entryField);
      return 0;
    case WM_COMMAND:
      runMenuCommand(hwnd, SHORT1FROMMP(mp1));
      return 0;
    case WM_PAINT:
      if (appState.menuNeedsRefresh == 1) refreshMenuAtFirstPaint();
      paintBackground(hwnd);
      return 0;
    case WM_TIMER:
      raiseFrameToTop();
      return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == IDC_COMMANDENTRY && SHORT2FROMMP(mp1) == EN_CHANGE) noteCommandFieldEdited();
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHAR:
      return MRFROMLONG(startTypedCommandOnEnter(mp1, mp2) || recallOrCompleteCommand(mp1, mp2) ? 1 : 0);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
