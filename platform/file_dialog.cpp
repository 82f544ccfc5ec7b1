// WinFileDlg: a modal window with a file name field, OK and Cancel, run in a
// nested loop.  Every request is recorded first.  When no user is left to
// answer (the headless script has run out), it takes the next answer queued
// with queueFileDialogAnswer, or Cancel.  A name typed without a directory
// is taken from the current directory, so szFullFile is always qualified.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/modal_log.h"
#include "platform/pm_file_dialog.h"
#include "platform/window_core.h"

namespace {

using namespace platform::core;

constexpr USHORT kFileNameFieldId = 100;

bool otherFieldsZero(const FILEDLG& d) {
  return d.ulUser == 0 && d.lReturn == 0 && d.lSRC == 0 && d.pszOKButton == nullptr &&
         d.pfnDlgProc == nullptr && d.pszIType == nullptr && d.papszITypeList == nullptr &&
         d.pszIDrive == nullptr && d.papszIDriveList == nullptr && d.hMod == 0 &&
         d.papszFQFilename == nullptr && d.ulFQFCount == 0 && d.usDlgId == 0 && d.x == 0 && d.y == 0 &&
         d.sEAType == 0;
}

std::string qualified(const std::string& name) {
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
    FILEDLG* fd = m->fileDialog;
    if (name.empty() || fd == nullptr || name.size() >= sizeof fd->szFullFile) return 0;
    std::memset(fd->szFullFile, 0, sizeof fd->szFullFile);
    std::memcpy(fd->szFullFile, name.data(), name.size());
    dismissModal(hwnd, DID_OK);
  } else if (id == DID_CANCEL) {
    dismissModal(hwnd, DID_CANCEL);
  }
  return 0;
}

}  // namespace

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (pfild == nullptr || pfild->cbSize != FILEDLG_CB) return 0;
  platform::ShownFileDialog shown;
  shown.parent = hwndParent;
  shown.owner = hwndOwner;
  shown.cbSize = pfild->cbSize;
  shown.fl = pfild->fl;
  shown.titleIsNull = pfild->pszTitle == nullptr;
  if (pfild->pszTitle) shown.title = pfild->pszTitle;
  shown.initialFullFile.assign(pfild->szFullFile, strnlen(pfild->szFullFile, sizeof pfild->szFullFile));
  shown.otherFieldsZero = otherFieldsZero(*pfild);
  platform::recordFileDialog(shown);

  if (const platform::FileDialogAnswer* next = platform::peekFileDialogAnswer(); next && !next->ran) {
    (void)platform::takeFileDialogAnswer();  // consumed: this dialog fails to run
    return 0;
  }
  if (hwndOwner != 0 && hwndOwner != HWND_DESKTOP && findWindow(hwndOwner) == nullptr)
    hwndOwner = HWND_DESKTOP;

  const char* title = pfild->pszTitle                   ? pfild->pszTitle
                      : (pfild->fl & FDS_SAVEAS_DIALOG) ? "Save As"
                                                        : "Open";
  const LONG cx = 420, cy = 130;
  LONG x = (platform::windowBackend().screenWidth() - cx) / 2;
  LONG y = (platform::windowBackend().screenHeight() - cy) / 2;
  HWND dialog = createModalFrame(HWND_DESKTOP, title, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
                                 x, y, cx, cy, 0, FileDialogWindowProc);
  if (dialog == 0) return 0;
  // Placed on the screen's middle, but owned by its owner, so that it stays
  // above the window it blocks.
  if (hwndOwner != HWND_DESKTOP) findWindow(dialog)->owner = hwndOwner;
  WinCreateWindow(dialog, WC_STATIC, "File name:", WS_VISIBLE | SS_TEXT, 8, 70, 100, 20, dialog, HWND_BOTTOM,
                  101, nullptr, nullptr);
  HWND field = WinCreateWindow(dialog, WC_ENTRYFIELD, shown.initialFullFile.c_str(),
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
  ULONG result = runModalWindow(m, hwndOwner, field);
  pfild->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
  return dialog;
}
