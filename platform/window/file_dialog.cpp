// WinFileDlg: the backend's own file dialog where it has one; else a modal
// window of the core's with a file name field, OK and Cancel.  Both run in
// the core's nested loop.  A name typed without a directory is taken from
// the current directory, so szFullFile is always qualified; a leading "~"
// is the home directory.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/api/pm_file_dialog.h"
#include "platform/filesys/home_directory.h"
#include "platform/window/window_core.h"

namespace {

using namespace platform::core;

constexpr USHORT kFileNameFieldId = 100;

std::string qualified(const std::string& typed) {
  const std::string name = platform::withHomeExpanded(typed);
  if (name.empty() || name[0] == '/') return name;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return name;
  std::string dir = cwd;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

// OK with an empty name, or with one too long for szFullFile, leaves the
// dialog open: there is nothing it could hand back.
MRESULT FileDialogWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_COMMAND) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  Modal* m = modalOf(hwnd);
  if (m == nullptr) return 0;
  USHORT id = SHORT1FROMMP(mp1);
  if (id == DID_OK) {
    Window* field = findWindow(WinWindowFromID(hwnd, kFileNameFieldId));
    std::string name = field ? qualified(field->text) : std::string();
    if (name.empty() || !storeFullFile(m->fileDialog, name)) return 0;
    dismissModal(hwnd, DID_OK);
  } else if (id == DID_CANCEL) {
    dismissModal(hwnd, DID_CANCEL);
  }
  return 0;
}

// A file dialog the backend shows: the core keeps an object window as its
// modal record and runs the nested loop until the backend answers.  true when
// the backend took it; then result is the answer.
bool runBackendFileDialog(HWND parent, HWND owner, HWND requestedOwner, PFILEDLG pfild, ULONG& result,
                          HWND& handle) {
  HWND record =
      createWindow(HWND_OBJECT, WC_FRAME, nullptr, 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  if (record == 0) return false;
  platform::FileDialogRequest request;
  request.owner = topLevelOf(owner);
  request.save = (pfild->fl & FDS_SAVEAS_DIALOG) != 0;
  if (pfild->pszTitle) request.title = pfild->pszTitle;
  request.initial.assign(pfild->szFullFile, strnlen(pfild->szFullFile, sizeof pfild->szFullFile));
  request.maxPathBytes = sizeof pfild->szFullFile - 1;
  if (!platform::windowBackend().showFileDialog(record, request)) {
    WinDestroyWindow(record);
    return false;
  }
  Modal m;
  m.kind = ModalKind::FileDialog;
  m.window = record;
  m.fileDialog = pfild;
  m.shownByBackend = true;
  m.requestedParent = parent;
  m.requestedOwner = requestedOwner;
  handle = record;
  result = runModalWindow(m, owner, 0);
  if (!m.backendAnswered) platform::windowBackend().closeFileDialog(record);
  return true;
}

}  // namespace

namespace platform::core {

bool storeFullFile(FILEDLG* fd, const std::string& name) {
  if (fd == nullptr || name.size() >= sizeof fd->szFullFile) return false;
  std::memset(fd->szFullFile, 0, sizeof fd->szFullFile);
  std::memcpy(fd->szFullFile, name.data(), name.size());
  return true;
}

// The core never cuts a name: one longer than szFullFile can take ends the
// dialog as cancelled (the backend tells the user before it gets here).
void finishBackendFileDialog(HWND dialog, bool ok, const std::string& fullName) {
  Modal* m = modalOf(dialog);
  if (m == nullptr || m->dismissed || m->kind != ModalKind::FileDialog || !m->shownByBackend) return;
  m->backendAnswered = true;
  const bool stored = ok && !fullName.empty() && storeFullFile(m->fileDialog, fullName);
  dismissModal(dialog, stored ? DID_OK : DID_CANCEL);
}

}  // namespace platform::core

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (pfild == nullptr || pfild->cbSize != FILEDLG_CB) return 0;
  HWND requestedOwner = hwndOwner;
  if (hwndOwner != 0 && hwndOwner != HWND_DESKTOP && findWindow(hwndOwner) == nullptr)
    hwndOwner = HWND_DESKTOP;
  ULONG answer = 0;
  HWND record = 0;
  if (runBackendFileDialog(hwndParent, hwndOwner, requestedOwner, pfild, answer, record)) {
    pfild->lReturn = answer == DID_OK ? DID_OK : DID_CANCEL;
    return answer == DID_ERROR ? 0 : record;
  }

  const char* title = pfild->pszTitle                   ? pfild->pszTitle
                      : (pfild->fl & FDS_SAVEAS_DIALOG) ? "Save As"
                                                        : "Open";
  const LONG cx = 420, cy = 130;
  LONG x = (platform::windowBackend().screenWidth() - cx) / 2;
  LONG y = (platform::windowBackend().screenHeight() - cy) / 2;
  HWND dialog = createModalFrame(HWND_DESKTOP, hwndOwner, title, WS_VISIBLE | FS_DLGBORDER,
                                 FCF_TITLEBAR | FCF_SYSMENU, x, y, cx, cy, 0, FileDialogWindowProc);
  if (dialog == 0) return 0;
  WinCreateWindow(dialog, WC_STATIC, "File name:", WS_VISIBLE | SS_TEXT, 8, 70, 100, 20, dialog, HWND_BOTTOM,
                  101, nullptr, nullptr);
  std::string initial(pfild->szFullFile, strnlen(pfild->szFullFile, sizeof pfild->szFullFile));
  HWND field = WinCreateWindow(dialog, WC_ENTRYFIELD, initial.c_str(),
                               WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 110, 70, 300, 20, dialog,
                               HWND_BOTTOM, kFileNameFieldId, nullptr, nullptr);
  WinCreateWindow(dialog, WC_BUTTON, pfild->pszOKButton ? pfild->pszOKButton : "OK",
                  WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 8, 80, 24, dialog, HWND_BOTTOM,
                  DID_OK, nullptr, nullptr);
  WinCreateWindow(dialog, WC_BUTTON, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 96, 8, 80, 24, dialog,
                  HWND_BOTTOM, DID_CANCEL, nullptr, nullptr);

  Modal m;
  m.kind = ModalKind::FileDialog;
  m.window = dialog;
  m.fileDialog = pfild;
  m.requestedParent = hwndParent;
  m.requestedOwner = requestedOwner;
  ULONG result = runModalWindow(m, hwndOwner, field);
  // A dialog that ended in an error did not run to an answer.
  if (result == DID_ERROR) return 0;
  pfild->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
  return dialog;
}
