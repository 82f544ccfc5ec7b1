// WinFileDlg: the backend's file dialog, run in the core's nested loop.  The
// backend answers with a fully qualified name; a backend that cannot show
// one makes the call fail.
#include <cstring>
#include <string>

#include "platform/api/pm_file_dialog.h"
#include "platform/window/window_core.h"

namespace {

using namespace platform::core;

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
  if (!runBackendFileDialog(hwndParent, hwndOwner, requestedOwner, pfild, answer, record)) return 0;
  // A dialog that ended in an error did not run to an answer.
  if (answer == DID_ERROR) return 0;
  pfild->lReturn = answer == DID_OK ? DID_OK : DID_CANCEL;
  return record;
}
