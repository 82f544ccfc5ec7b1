// WinFileDlg.  The request is recorded and answered from the queued answers;
// a dialog with a window of its own comes with the desktop backend.
#include <cstring>

#include "platform/modal_log.h"
#include "platform/pm_file_dialog.h"
#include "platform/pm_win.h"

namespace {

bool otherFieldsZero(const FILEDLG& d) {
  return d.ulUser == 0 && d.lReturn == 0 && d.lSRC == 0 && d.pszOKButton == nullptr &&
         d.pfnDlgProc == nullptr && d.pszIType == nullptr && d.papszITypeList == nullptr &&
         d.pszIDrive == nullptr && d.papszIDriveList == nullptr && d.hMod == 0 &&
         d.papszFQFilename == nullptr && d.ulFQFCount == 0 && d.usDlgId == 0 && d.x == 0 && d.y == 0 &&
         d.sEAType == 0;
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

  platform::FileDialogAnswer answer = platform::takeFileDialogAnswer();
  if (!answer.ran) return 0;
  if (!answer.ok || answer.fullFile.size() >= sizeof pfild->szFullFile) {
    pfild->lReturn = DID_CANCEL;
    return 1;
  }
  pfild->lReturn = DID_OK;
  std::memset(pfild->szFullFile, 0, sizeof pfild->szFullFile);
  std::memcpy(pfild->szFullFile, answer.fullFile.data(), answer.fullFile.size());
  return 1;
}
