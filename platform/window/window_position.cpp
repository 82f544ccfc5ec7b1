// Z-order, focus, activation and position.
#include <algorithm>

#include "platform/window/window_core.h"

namespace platform {

// The rectangle passed in plays no part: whatever it covers, the answer is the placement monitor
// with its lower-left corner at 0, 0.
RECTL WindowBackend::monitorOf(const RECTL&) {
  return RECTL{0, 0, placementMonitorWidth(), placementMonitorHeight()};
}

}  // namespace platform

namespace platform::core {

namespace {

// On a desktop, other programs' windows may lie above a window that is on
// top of the core's own order: the backend is told of every raise.
void moveToTop(Window& w, Window& parent) {
  // A window already at the front keeps its place in the list, but the backend is still told
  // below.
  if (parent.children.empty() || parent.children.front() != w.handle) {
    removeChild(parent, w.handle);
    insertChild(parent, w.handle, HWND_TOP);
  }
  if (mirroredByBackend(w)) windowBackend().windowChanged(w.handle, WindowChange::ZOrder);
}

// The top-level windows owned by topLevel or by a window inside it (a dialog
// of the frame, the About box of its client) come up with it and stay above
// it, in their own order: raising a frame never buries its open dialog.
void raiseOwnedWindows(HWND topLevel, std::vector<HWND>& raised) {
  Window& desktop = coreState().desktop;
  // The handles are collected first because moveToTop edits desktop.children, which must not
  // change while it is being iterated.
  std::vector<HWND> owned;
  for (HWND h : desktop.children) {
    Window* w = findRealWindow(h);
    // The raised list is shared by the whole recursion, so each window comes up once and windows
    // that own each other in a circle cannot recurse forever.
    if (w == nullptr || w->owner == 0 || std::find(raised.begin(), raised.end(), h) != raised.end()) continue;
    if (topLevelOf(w->owner) == topLevel) owned.push_back(h);
  }
  // Walking from the back keeps the order: with A above B, B is raised first and then A, which
  // leaves A above B again.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    if (Window* w = findRealWindow(*it)) moveToTop(*w, desktop);
    raised.push_back(*it);
  }
  // Deeper levels come last so that they end above their owners. If frame F owns A and B, and A
  // owns C, the loop above gives A, B, F and this call then gives C, A, B, F.
  for (HWND h : owned) raiseOwnedWindows(h, raised);
}

}  // namespace

// Brings a window to the front of its parent's children. A control only moves among its siblings;
// a top-level window also brings up the windows it owns and then the message boxes that have no
// owner.
void raiseWindow(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  if (w == nullptr) return;
  Window* parent = findWindow(w->parent);
  if (parent == nullptr || w->parent == HWND_OBJECT) return;
  moveToTop(*w, *parent);
  if (!isTopLevel(*w)) return;
  std::vector<HWND> raised{hwnd};
  raiseOwnedWindows(hwnd, raised);
  // A message box owned by the desktop blocks every frame of the program:
  // it stays above each of them, as an owned window stays above its owner.
  for (Modal* m : coreState().modals) {
    // Boxes are raised in the order of the modals list, so each one moved here lands above those
    // moved before it. One already in raised is skipped, as when hwnd is the box itself.
    Window* box = findRealWindow(m->window);
    if (m->kind != ModalKind::MessageBox || box == nullptr || box->owner != 0 ||
        std::find(raised.begin(), raised.end(), m->window) != raised.end())
      continue;
    moveToTop(*box, coreState().desktop);
    raised.push_back(m->window);
    raiseOwnedWindows(m->window, raised);
  }
}

// Moves the focus and, when the new window lies under another top-level window, the activation
// too. The core's state changes before any message goes out, so a handler that asks for the focus
// or the active window reads the new one. The handlers may call back into this function.
void setFocusWindow(HWND hwnd) {
  Core& c = coreState();
  HWND old = c.focus;
  if (old == hwnd) return;
  c.focus = hwnd;
  if (HWND top = topLevelOf(hwnd)) {
    // Remembered on the top-level window so that activateWindow can return here later.
    if (Window* tw = findWindow(top)) tw->savedFocus = hwnd;
    if (c.active != top) {
      HWND previous = c.active;
      c.active = top;
      windowBackend().activeChanged(top);
      // The window losing activation hears of it before the one gaining it, and each message names
      // the other window.
      if (previous) WinSendMsg(previous, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top));
      WinSendMsg(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(previous));
    }
  }
  // A WM_ACTIVATE handler may have destroyed the old window, so it is looked up again.
  if (old && findWindow(old)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
  // A handler may have moved the focus on already; then hwnd must not be told that it has it.
  if (hwnd && c.focus == hwnd) WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  // The backend gets the focus as it stands after all the handlers, which need not be hwnd.
  windowBackend().focusChanged(c.focus);
}

// Activating a frame gives the focus back to the window of it that had it
// last, else to its client, else to the frame itself.
void activateWindow(HWND topLevel) {
  Window* w = findRealWindow(topLevel);
  if (w == nullptr) return;
  HWND target = 0;
  // The saved window may be gone or may now sit under another top-level window, so both are
  // checked before it is used.
  if (w->savedFocus && findRealWindow(w->savedFocus) && topLevelOf(w->savedFocus) == topLevel)
    target = w->savedFocus;
  else if (w->client && findRealWindow(w->client))
    target = w->client;
  else
    target = topLevel;
  // A focus already inside this frame stays where it is, and no message is sent.
  if (coreState().focus != 0 && topLevelOf(coreState().focus) == topLevel) return;  // already inside
  setFocusWindow(target);
}

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

// Applies the parts of the request named in fl in a fixed order: position and size, z-order,
// visibility, activation. Values whose flag is missing are ignored.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  bool geometry = false;
  if ((fl & SWP_MOVE) && (w->x != x || w->y != y)) {
    w->x = x;
    w->y = y;
    geometry = true;
  }
  bool resized = false;
  if ((fl & SWP_SIZE) && (w->cx != cx || w->cy != cy)) {
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    geometry = resized = true;
  }
  // A move and a resize in one call share a single Geometry notice, sent once both are stored.
  if (geometry && mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::Geometry);
  if (resized) {
    // The client's place follows from the frame's size, so a frame that is only moved needs no new
    // layout.
    if (w->kind == WindowKind::Frame) layoutClient(*w);
    if (w->classStyle & CS_SIZEREDRAW) invalidateWindow(*w);
  }
  if (fl & SWP_ZORDER) {
    Window* parent = findWindow(w->parent);
    // A window cannot go behind itself: once removed from the list it would not be found there,
    // and insertChild would put it on top.
    if (parent && w->parent != HWND_OBJECT && hwndInsertBehind != hwnd) {
      // HWND_TOP goes through raiseWindow so that owned windows and message boxes keep their
      // places above. Any other position moves this window alone.
      if (hwndInsertBehind == HWND_TOP) {
        raiseWindow(hwnd);
      } else {
        // insertChild does not look for an existing entry, so the old one has to go first.
        removeChild(*parent, hwnd);
        insertChild(*parent, hwnd, hwndInsertBehind);
        if (mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::ZOrder);
      }
    }
  }
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  // With both SWP_SHOW and SWP_HIDE set, hiding comes second and wins.
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  // For a control, the top-level window around it is activated. Activation does not itself change
  // the z-order; that takes SWP_ZORDER.
  if (fl & SWP_ACTIVATE) activateWindow(topLevelOf(hwnd));
  return TRUE;
}

namespace platform::core {

// Stores a new position and tells the window with WM_MOVE. Unlike WinSetWindowPos it sends the
// backend no notice, and an unchanged position ends it without a message.
void moveTopLevel(HWND topLevel, LONG x, LONG y) {
  Window* w = findRealWindow(topLevel);
  if (w == nullptr || (w->x == x && w->y == y)) return;
  w->x = x;
  w->y = y;
  WinSendMsg(topLevel, WM_MOVE, MPVOID, MPVOID);
}

// Stores a new size, lays out the client and sends WM_SIZE to the window whose size matters to the
// program: the frame's client if there is one, else the window itself.
void sizeTopLevel(HWND topLevel, LONG cx, LONG cy) {
  Window* w = findRealWindow(topLevel);
  if (w == nullptr) return;
  cx = std::max<LONG>(cx, 0);
  cy = std::max<LONG>(cy, 0);
  // The comparison follows the clamping, so a negative size on a window already at 0 counts as no
  // change.
  if (w->cx == cx && w->cy == cy) return;
  LONG oldCx = w->cx, oldCy = w->cy;
  w->cx = cx;
  w->cy = cy;
  HWND sized = topLevel;
  if (w->kind == WindowKind::Frame && w->client) {
    Window* client = findRealWindow(w->client);
    if (client) {
      sized = w->client;
      // The client's old size has to be read before layoutClient replaces it, as WM_SIZE reports
      // both.
      oldCx = client->cx;
      oldCy = client->cy;
    }
    layoutClient(*w);
  }
  // A client that kept its size gets no message. One going from 200 by 100 to 300 by 100 gets 200,
  // 100 in mp1 and 300, 100 in mp2.
  if (Window* target = findRealWindow(sized); target && (target->cx != oldCx || target->cy != oldCy))
    WinSendMsg(sized, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
               MPFROM2SHORT(static_cast<USHORT>(target->cx), static_cast<USHORT>(target->cy)));
  if (w->classStyle & CS_SIZEREDRAW) invalidateWindow(*w);
}

}  // namespace platform::core

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr || pswp == nullptr) return FALSE;
  *pswp = SWP{};
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  // This is the visibility on screen, not the window's own flag: a shown control in a hidden
  // dialog reports SWP_HIDE.
  pswp->fl = isWindowVisible(*w) ? SWP_SHOW : SWP_HIDE;
  return TRUE;
}

// Answers from the backend at each call. The screen size is that of the placement monitor, and the
// window argument is not used.
LONG WinQuerySysValue(HWND, LONG iSysValue) {
  switch (iSysValue) {
    case SV_CXSCREEN:
      return windowBackend().placementMonitorWidth();
    case SV_CYSCREEN:
      return windowBackend().placementMonitorHeight();
    case SV_CXBORDER:
    case SV_CYBORDER:
      return windowBackend().metrics().thinBorder;
    case SV_CYTITLEBAR:
      return windowBackend().metrics().titleBarHeight;
    case SV_CYMENU:
      return windowBackend().metrics().menuBarHeight;
    case SV_CXSYSFONTCHAR:
      return windowBackend().metrics().averageCharWidth;
    case SV_CYSYSFONTCHAR:
      return windowBackend().metrics().charHeight;
    default:
      // The return value 0 could also be a real measure, so the error code is what marks an
      // unknown index.
      setError(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
  }
}

// Gives the rectangle in the window's own coordinates: the lower-left corner is 0, 0 and the other
// corner equals the size. WinQueryWindowPos gives the place in the parent.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (prclDest == nullptr) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  // The desktop's size comes from the backend, not from the desktop's record.
  if (hwnd == HWND_DESKTOP) {
    *prclDest =
        RECTL{0, 0, windowBackend().placementMonitorWidth(), windowBackend().placementMonitorHeight()};
    return TRUE;
  }
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  return coreState().focus;
}

HWND WinQueryActiveWindow(HWND) {
  return coreState().active;
}

// Handle 0 is accepted and leaves no window with the focus; any other handle must name a window.
BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
  if (hwndNewFocus != 0 && findOrFail(hwndNewFocus) == nullptr) return FALSE;
  setFocusWindow(hwndNewFocus);
  return TRUE;
}
