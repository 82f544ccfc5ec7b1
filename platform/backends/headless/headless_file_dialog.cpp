/*
 * Builds a small frame window with a file name field, OK and Cancel, and pairs it with a modal
 * record of the window core. showOwnFileDialog creates the window hidden, showFileDialogsDue shows
 * it once the record has a Modal, and the window procedure reports the answer through
 * inputFileDialogDone. The map behind ownDialogs, keyed by the record's handle, is the state these
 * steps share. An answer only hides the window; the entry stays until closeOwnFileDialog or
 * forgetOwnFileDialogs removes it, or until showFileDialogsDue finds the record or the window
 * gone.
 */
#include "platform/backends/headless/headless_file_dialog.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "platform/api/pm_file_dialog.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/filesys/home_directory.h"
#include "platform/window/window_input.h"

namespace platform::headless {

namespace {

using namespace platform::core;

constexpr USHORT kFileNameFieldId = 100;

// answered stays true after OK or Cancel, so later commands are ignored and ownFileDialogOf gives
// 0 although the window may still exist. maxPathBytes limits the qualified name, not the typed
// one.
struct OwnDialog {
  HWND window = 0;
  size_t maxPathBytes = 0;
  bool shown = false;
  bool answered = false;
};

// By the core's record each dialog answers for.
std::map<HWND, OwnDialog>& ownDialogs() {
  static std::map<HWND, OwnDialog> dialogs;
  return dialogs;
}

// Reverse lookup, since the window procedure is given only the dialog's own handle. The entry is
// stored after the controls are made, so until then the answer is 0.
HWND recordOf(HWND window) {
  for (const auto& [record, own] : ownDialogs())
    if (own.window == window) return record;
  return 0;
}

// A name typed without a directory is taken from the current directory, so
// the answer is always qualified; a leading "~" is the home directory.
std::string qualified(const std::string& typed) {
  const std::string name = platform::withHomeExpanded(typed);
  if (name.empty() || name[0] == '/') return name;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return name;
  std::string dir = cwd;
  // The root directory already ends in a slash: "a.txt" becomes "/a.txt" in "/", and "/home/a.txt"
  // in "/home".
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

// OK with an empty name, or with one too long for the caller, leaves the
// dialog open: there is nothing it could hand back.
MRESULT FileDialogWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_COMMAND) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  const HWND record = recordOf(hwnd);
  auto it = ownDialogs().find(record);
  // A command that comes before the entry exists or after an answer is dropped, so a second OK
  // cannot report twice.
  if (it == ownDialogs().end() || it->second.answered) return 0;
  const USHORT id = SHORT1FROMMP(mp1);
  if (id == DID_OK) {
    Window* field = findWindow(WinWindowFromID(hwnd, kFileNameFieldId));
    const std::string name = field ? qualified(field->text) : std::string();
    // The directory counts towards the length: with a limit of 259, a 10-byte name typed in a
    // 255-byte directory comes to 255 + 1 + 10 = 266 and is refused.
    if (name.empty() || name.size() > it->second.maxPathBytes) return 0;
    // Marked before the core is told, and the iterator is not used after inputFileDialogDone, so
    // that call may remove the entry.
    it->second.answered = true;
    WinShowWindow(hwnd, FALSE);
    inputFileDialogDone(record, true, name);
  } else if (id == DID_CANCEL) {
    it->second.answered = true;
    WinShowWindow(hwnd, FALSE);
    inputFileDialogDone(record, false, "");
  }
  return 0;
}

bool otherFieldsZero(const FILEDLG& d) {
  return d.ulUser == 0 && d.lReturn == 0 && d.lSRC == 0 && d.pszOKButton == nullptr &&
         d.pfnDlgProc == nullptr && d.pszIType == nullptr && d.papszITypeList == nullptr &&
         d.pszIDrive == nullptr && d.papszIDriveList == nullptr && d.hMod == 0 &&
         d.papszFQFilename == nullptr && d.ulFQFCount == 0 && d.usDlgId == 0 && d.x == 0 && d.y == 0 &&
         d.sEAType == 0;
}

}  // namespace

bool showOwnFileDialog(HWND record, const FileDialogRequest& request) {
  const std::string title = !request.title.empty() ? request.title : request.save ? "Save As" : "Open";
  const LONG cx = 420, cy = 130;
  // Centred on the placement monitor: a width of 1024 gives (1024 - 420) / 2 = 302.
  const LONG x = (windowBackend().placementMonitorWidth() - cx) / 2;
  const LONG y = (windowBackend().placementMonitorHeight() - cy) / 2;
  FRAMECDATA fd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU, 0, 0};
  CreateExtras extras;
  extras.proc = FileDialogWindowProc;
  extras.isDialog = true;
  const HWND dialog = createWindow(HWND_DESKTOP, WC_FRAME, title.c_str(), FS_DLGBORDER, x, y, cx, cy,
                                   request.owner, HWND_TOP, 0, &fd, nullptr, &extras);
  if (dialog == 0) return false;
  WinCreateWindow(dialog, WC_STATIC, "File name:", WS_VISIBLE | SS_TEXT, 8, 70, 100, 20, dialog, HWND_BOTTOM,
                  101, nullptr, nullptr);
  WinCreateWindow(dialog, WC_ENTRYFIELD, request.initial.c_str(),
                  WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 110, 70, 300, 20, dialog, HWND_BOTTOM,
                  kFileNameFieldId, nullptr, nullptr);
  WinCreateWindow(dialog, WC_BUTTON, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 8, 80, 24,
                  dialog, HWND_BOTTOM, DID_OK, nullptr, nullptr);
  WinCreateWindow(dialog, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 96, 8, 80, 24, dialog,
                  HWND_BOTTOM, DID_CANCEL, nullptr, nullptr);
  ownDialogs()[record] = OwnDialog{dialog, request.maxPathBytes, false, false};
  return true;
}

void showFileDialogsDue() {
  for (auto it = ownDialogs().begin(); it != ownDialogs().end();) {
    OwnDialog& own = it->second;
    // The pair is of use only while both handles exist. If the record went first, its window is
    // destroyed here; erase yields the next entry, so this path skips the increment.
    if (findWindow(it->first) == nullptr || findWindow(own.window) == nullptr) {
      if (findWindow(own.window)) WinDestroyWindow(own.window);
      it = ownDialogs().erase(it);
      continue;
    }
    if (!own.shown && !own.answered)
      if (Modal* m = modalOf(it->first)) {
        // Set first, so that later calls neither raise the dialog again nor log it twice. While
        // modalOf finds nothing, the dialog stays hidden and the next call tries again.
        own.shown = true;
        WinShowWindow(own.window, TRUE);
        raiseWindow(own.window);
        setFocusWindow(WinWindowFromID(own.window, kFileNameFieldId));
        recordShownFileDialog(*m);
      }
    ++it;
  }
}

void closeOwnFileDialog(HWND record) {
  auto it = ownDialogs().find(record);
  if (it == ownDialogs().end()) return;
  if (findWindow(it->second.window)) WinDestroyWindow(it->second.window);
  ownDialogs().erase(it);
}

HWND ownFileDialogOf(HWND record) {
  auto it = ownDialogs().find(record);
  return it == ownDialogs().end() || it->second.answered ? 0 : it->second.window;
}

// Drops the pairings only; no window is destroyed here.
void forgetOwnFileDialogs() {
  ownDialogs().clear();
}

void recordShownFileDialog(const Modal& m) {
  if (m.fileDialog == nullptr) return;
  const FILEDLG& fd = *m.fileDialog;
  ShownFileDialog shown;
  shown.parent = m.requestedParent;
  shown.owner = m.requestedOwner;
  shown.cbSize = fd.cbSize;
  shown.fl = fd.fl;
  shown.titleIsNull = fd.pszTitle == nullptr;
  if (fd.pszTitle) shown.title = fd.pszTitle;
  // The length is bounded by the array's size, so a name that fills it without a terminator is not
  // read past its end.
  shown.initialFullFile.assign(fd.szFullFile, strnlen(fd.szFullFile, sizeof fd.szFullFile));
  shown.otherFieldsZero = otherFieldsZero(fd);
  recordFileDialog(shown);
}

}  // namespace platform::headless
