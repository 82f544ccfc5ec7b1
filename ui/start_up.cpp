// Start-up, the message loop and teardown of the program.
#include "ui/start_up.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/program_directory.h"
#include "launch/command_history.h"
#include "platform/api/pm_help.h"
#include "platform/api/pm_win.h"
#include "resources/resource_ids.h"
#include "ui/app_state.h"
#include "ui/main_window.h"
#include "ui/placement.h"

namespace {

ExitFunction exitFunction = std::exit;

// Ends the process with status 1.  What start-up made so far is left to the
// system, which releases it with the process.
void exitAfterFatalFailure() {
  exitFunction(1);
}

// The frame: title bar, system menu, menu bar 1, minimise button, a thin
// border that cannot be dragged, an entry in the window list and icon 1.
// No shell position: the frame's place comes from placeByScreenSize alone.
constexpr ULONG mainFrameFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_MINBUTTON | FCF_BORDER | FCF_TASKLIST | FCF_ICON;
static_assert(mainFrameFlags == 0x4A17);

constexpr ULONG commandEntryStyle = WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | ES_LEFT;
static_assert(commandEntryStyle == 0x8000000C);

void fillHelpInit() {
  HELPINIT& init = appState.helpInit;
  init.cb = HELPINIT_CB;
  init.ulReturnCode = 0;
  init.pszTutorialName = nullptr;
  init.phtHelpTable = PHELPTABLEFROMID(IDH_MAINTABLE);
  init.hmodHelpTableModule = 0;
  init.hmodAccelActionBarModule = 0;
  init.idAccelTable = 0;
  init.idActionBar = 0;
  init.pszHelpWindowTitle = const_cast<PSZ>("Tarvo Help");
  init.fShowPanelId = CMIC_HIDE_PANEL_ID;
  init.pszHelpLibraryName = const_cast<PSZ>("TARVO.HLP");
}

// Help that cannot be had is said once; the program runs on without it.
void createHelpInstance() {
  appState.helpInstance = WinCreateHelpInstance(appState.anchorBlock, &appState.helpInit);
  if (appState.helpInstance == 0) {
    (void)WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help Not Available", "Help Creation Error!", 1,
                        MB_OK | MB_MOVEABLE);
  } else if (appState.helpInit.ulReturnCode != 0) {
    (void)WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Help Terminated Due to Error", "Help Creation Error", 1,
                        MB_OK | MB_MOVEABLE);
    WinDestroyHelpInstance(appState.helpInstance);
    appState.helpInstance = 0;
  }
}

void reportMainWindowFailure() {
  char text[64];
  std::snprintf(text, sizeof text, "Main Window Create Error #0x%X",
                static_cast<unsigned>(WinGetLastError(appState.anchorBlock)));
  (void)WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "Window Error!", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

void placeMainWindow() {
  (void)placeByScreenSize();
  const Placement& p = appState.framePlacement;
  WinSetWindowPos(appState.frameWindow, HWND_TOP, p.x, p.y, p.cx, p.cy,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

// Nothing depends on the field being there: without it the program runs on
// with the menu alone.  The keyboard focus stays where the platform puts it.
void createCommandEntryField() {
  ENTRYFDATA data{sizeof(ENTRYFDATA), commandEntryLimit, 0, 0};
  const Placement& p = appState.entryPlacement;
  appState.entryField =
      WinCreateWindow(appState.clientWindow, WC_ENTRYFIELD, nullptr, commandEntryStyle, p.x, p.y, p.cx, p.cy,
                      appState.clientWindow, HWND_TOP, IDC_COMMANDENTRY, &data, nullptr);
}

void runMessageLoop() {
  while (WinGetMsg(appState.anchorBlock, &appState.queueMessage, 0, 0, 0))
    WinDispatchMsg(appState.anchorBlock, &appState.queueMessage);
}

// The help instance goes first; destroying the frame then saves the settings
// (the client's WM_DESTROY).
void tearDown() {
  if (appState.helpInstance != 0) WinDestroyHelpInstance(appState.helpInstance);
  WinDestroyWindow(appState.frameWindow);
  WinDestroyMsgQueue(appState.messageQueue);
  WinTerminate(appState.anchorBlock);
}

// Two starts share their settings when they write the same directory; the
// name is compared with its symbolic links resolved, where it exists yet.
std::string instanceKey() {
  const std::string directory = settingsDirectory();
  if (directory.empty()) return directory;
  char* resolved = realpath(directory.c_str(), nullptr);
  if (resolved == nullptr) return directory;
  std::string key(resolved);
  std::free(resolved);
  return key;
}

}  // namespace

void setExitFunction(ExitFunction function) {
  exitFunction = function ? function : std::exit;
}

int runTarvo(const platform::ResourceModule& resources) {
  platform::registerProgramResources(resources);

  // A Tarvo that keeps its settings in the same files runs already on this
  // display: it comes forward in place of a second window, which would undo
  // its changes to the files when it ended.  This start has made nothing
  // and written nothing.
  if (!WinClaimInstance(instanceKey().c_str())) return 0;

  appState.anchorBlock = WinInitialize(0);
  if (appState.anchorBlock == 0) {
    exitAfterFatalFailure();
    return 1;
  }
  appState.messageQueue = WinCreateMsgQueue(appState.anchorBlock, 0);
  if (appState.messageQueue == 0) {
    exitAfterFatalFailure();
    return 1;
  }

  fillHelpInit();
  createHelpInstance();

  if (!WinRegisterClass(appState.anchorBlock, "Tarvo", MainWindowProc, CS_SIZEREDRAW, 0)) {
    exitAfterFatalFailure();
    return 1;
  }
  // The client's WM_CREATE loads the QuickPick table and the settings inside
  // this call, with their own warning boxes.
  ULONG flags = mainFrameFlags;
  appState.frameWindow = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Tarvo", "Tarvo", 0, 0,
                                            ID_MAINWINDOW, &appState.clientWindow);
  if (appState.frameWindow == 0) {
    reportMainWindowFailure();
    exitAfterFatalFailure();
    return 1;
  }

  if (appState.helpInstance != 0) WinAssociateHelpInstance(appState.helpInstance, appState.frameWindow);
  placeMainWindow();
  createCommandEntryField();

  runMessageLoop();
  tearDown();
  // The last start's history is on the disk before the program is done.
  finishCommandHistoryWrites();
  return 0;
}
