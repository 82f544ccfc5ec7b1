// WinMessageBox.  Every box is recorded first, so that what the user was told
// can be read back; until a backend that draws takes over, the box is
// answered with its first button at once.
#include "platform/modal_log.h"
#include "platform/pm_win.h"

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  platform::ShownMessageBox box;
  box.parent = hwndParent;
  box.owner = hwndOwner;
  box.text = pszText ? pszText : "";
  box.caption = pszCaption ? pszCaption : "";
  box.id = idWindow;
  box.style = flStyle;
  platform::recordMessageBox(box);
  return MBID_OK;
}
