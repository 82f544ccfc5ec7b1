// The frame: its interior, the client laid out in it, and the standard
// window with its menu bar, icon and client.
#include <algorithm>

#include "platform/window/window_core.h"

namespace platform::core {

// Works out how much of a frame its border, title bar and menu bar take, fits the client into what
// is left, and builds the standard window from these parts. The border widths exclude one another,
// sizing border first, then dialog, then thin. Sizes come from the backend's metrics on each call,
// so layout follows whatever backend is linked.
FrameDecorations frameDecorations(ULONG frameFlags, ULONG style) {
  WindowMetrics m = windowBackend().metrics();
  FrameDecorations d;
  if (frameFlags & FCF_SIZEBORDER)
    d.border = m.sizeBorder;
  else if ((frameFlags & FCF_DLGBORDER) || (style & FS_DLGBORDER))
    d.border = m.dialogBorder;
  else if ((frameFlags & FCF_BORDER) || (style & FS_BORDER))
    d.border = m.thinBorder;
  if (frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) d.titleBar = m.titleBarHeight;
  return d;
}

RECTL frameInterior(const Window& frame) {
  const FrameDecorations d = frameDecorations(frame.frameFlags, frame.style);
  const LONG border = d.border;
  LONG top = frame.cy - border - d.titleBar;
  if (frame.menu) top -= windowBackend().metrics().menuBarHeight;
  // The origin is lower left, so the bars come off the top: a 200 by 100 frame with border 4,
  // title bar 20 and menu bar 18 gives 4, 4, 196, 58. The max calls make a frame too small for its
  // decorations yield an empty interior, not an inverted one.
  RECTL r{border, border, std::max(border, frame.cx - border), std::max(border, top)};
  return r;
}

void layoutClient(Window& frame) {
  Window* client = findRealWindow(frame.client);
  if (client == nullptr) return;
  RECTL r = frameInterior(frame);
  LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
  // Compared before the new size is stored; a mere move does not trigger the CS_SIZEREDRAW
  // repaint.
  bool resized = cx != client->cx || cy != client->cy;
  client->x = r.xLeft;
  client->y = r.yBottom;
  client->cx = cx;
  client->cy = cy;
  if (mirroredByBackend(*client)) windowBackend().windowChanged(client->handle, WindowChange::Geometry);
  if (resized && (client->classStyle & CS_SIZEREDRAW)) invalidateWindow(*client);
}

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
  // Cleared first, so every failure return leaves the caller a zero client handle.
  if (phwndClient) *phwndClient = 0;
  ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
  const platform::ResourceModule* module = resourceModuleOf(hmod);
  // Class and menu template are checked before any window exists, so these failures have nothing
  // to undo.
  if (pszClientClass != nullptr && !isBuiltinClass(pszClientClass) && findClass(pszClientClass) == nullptr) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & FCF_MENU) &&
      (module == nullptr || platform::findMenuTemplate(*module, idResources) == nullptr)) {
    setError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  FRAMECDATA frameData{sizeof(FRAMECDATA), flags, static_cast<USHORT>(hmod),
                       static_cast<USHORT>(idResources)};
  CreateExtras extras;
  if ((flags & FCF_ICON) && module && platform::findBinaryResource(*module, RT_POINTER, idResources))
    extras.iconId = idResources;
  // Created hidden whatever flStyle says; it is shown only once menu and client are in place.
  HWND frame = createWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0, HWND_TOP,
                            idResources, &frameData, nullptr, &extras);
  if (frame == 0) return 0;
  Window* fw = findWindow(frame);
  if ((flags & FCF_MENU) && !loadMenu(frame, *module, idResources)) {
    WinDestroyWindow(frame);
    setError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  if (pszClientClass != nullptr && *pszClientClass != '\0') {
    HWND client = createWindow(frame, pszClientClass, nullptr, styleClient & ~WS_VISIBLE, 0, 0, 0, 0, frame,
                               HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    // Creating the client runs its WM_CREATE, which may destroy the frame, so the frame is looked
    // up again.
    fw = findWindow(frame);
    if (client == 0 || fw == nullptr) {
      // Saved first because destroying the frame may change the last error.
      ERRORID e = coreState().lastError;
      if (fw) WinDestroyWindow(frame);
      setError(e ? e : PMERR_INVALID_PARAMETER);
      return 0;
    }
    // Must be set before layoutClient, which finds the client through this field.
    fw->client = client;
    findWindow(client)->style |= WS_VISIBLE;
    layoutClient(*fw);
    if (phwndClient) *phwndClient = client;
  }
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  return frame;
}
