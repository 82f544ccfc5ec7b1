// The window tree and each window's lifetime, text and window words.
#include <algorithm>
#include <cstring>

#include "platform/window/controls_internal.h"
#include "platform/window/window_core.h"

namespace platform::core {

// Only the parent decides: an owned dialog is top-level too if its parent is the desktop.
bool isTopLevel(const Window& w) {
  return w.parent == HWND_DESKTOP;
}

// Object windows are never displayed, so callers ask this before each notice to the backend.
bool mirroredByBackend(const Window& w) {
  return w.kind != WindowKind::Object && w.parent != HWND_OBJECT;
}

// A child that is not in the list leaves it unchanged.
void removeChild(Window& parent, HWND child) {
  auto& v = parent.children;
  v.erase(std::remove(v.begin(), v.end(), child), v.end());
}

// Puts child directly below insertBehind: X behind B turns A, B, C into A, B, X, C. The caller
// must have removed any earlier entry for the child, since duplicates are not looked for.
void insertChild(Window& parent, HWND child, HWND insertBehind) {
  auto& v = parent.children;
  if (insertBehind == HWND_BOTTOM) {
    v.push_back(child);
    return;
  }
  auto it = std::find(v.begin(), v.end(), insertBehind);
  // A sibling that is not in the list counts as HWND_TOP.
  if (insertBehind == HWND_TOP || it == v.end())
    v.insert(v.begin(), child);
  else
    v.insert(it + 1, child);
}

// The walk starts at hwnd itself, so a window counts as its own ancestor.
bool isAncestor(HWND ancestor, HWND hwnd) {
  for (Window* w = findRealWindow(hwnd); w != nullptr; w = findRealWindow(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

// Climbs the parents and needs WS_VISIBLE on each window until it meets the desktop. A chain that
// ends at an object window or at a missing parent is not visible.
bool isWindowVisible(const Window& w) {
  const Window* p = &w;
  while (p != nullptr) {
    if (p->kind == WindowKind::Desktop) return true;
    if (p->kind == WindowKind::Object) return false;
    if (!(p->style & WS_VISIBLE)) return false;
    p = findWindow(p->parent);
  }
  return false;
}

// Frames, menus and statics are among the kinds that answer false.
bool takesFocus(const Window& w) {
  switch (w.kind) {
    case WindowKind::Button:
    case WindowKind::EntryField:
    case WindowKind::SpinButton:
    case WindowKind::Client:
      return true;
    default:
      return false;
  }
}

// Returns hwnd itself when it is top-level, and 0 when the climb ends without meeting a top-level
// window.
HWND topLevelOf(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  while (w != nullptr && !isTopLevel(*w)) w = findRealWindow(w->parent);
  return w ? w->handle : 0;
}

// Climbs from dialog to owner until it meets a top-level window that is not a dialog. For a dialog
// opened from a second dialog that a frame owns, the answer is the frame.
HWND helpFrameOf(HWND hwnd) {
  HWND top = topLevelOf(hwnd);
  // The bound ends the climb should dialogs own each other in a circle.
  for (int guard = 0; guard < 64; ++guard) {
    Window* w = findRealWindow(top);
    if (w == nullptr || !w->isDialog) break;
    HWND ownerTop = topLevelOf(w->owner);
    // A dialog without a usable owner is itself the answer.
    if (ownerTop == 0 || ownerTop == top) break;
    top = ownerTop;
  }
  return top;
}

// A disabled parent blocks everything inside it, whereas WinIsWindowEnabled reads only the
// window's own flag.
bool isInputBlocked(HWND hwnd) {
  for (Window* w = findRealWindow(hwnd); w != nullptr; w = findRealWindow(w->parent))
    if (w->style & WS_DISABLED) return true;
  return false;
}

// Builds the record, gives it a handle, links it into the tree, tells the backend, sends WM_CREATE
// and only then shows the window. It returns 0 with an error set when a check fails or when
// WM_CREATE refuses.
HWND createWindow(HWND parent, PCSZ windowClass, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                  HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams,
                  const CreateExtras* extras) {
  Window* parentWindow = findWindow(parent);
  if (parentWindow == nullptr) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  if (owner != 0 && findWindow(owner) == nullptr) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  // The record belongs to this pointer until allocateHandle takes it, so the early returns below
  // free it.
  auto w = std::make_unique<Window>();
  if (isBuiltinClass(windowClass)) {
    struct Builtin {
      uintptr_t cls;
      WindowKind kind;
      PFNWP proc;
    };
    static const Builtin builtins[] = {
        {0xFFFF0001u, WindowKind::Frame, FrameWindowProc},
        {0xFFFF0003u, WindowKind::Button, ButtonWindowProc},
        {0xFFFF0005u, WindowKind::Static, StaticWindowProc},
        {0xFFFF0006u, WindowKind::EntryField, EntryFieldWindowProc},
        {0xFFFF0020u, WindowKind::SpinButton, SpinButtonWindowProc},
        {0xFFFF0004u, WindowKind::Menu, MenuWindowProc},
    };
    const Builtin* b = nullptr;
    // A built-in class is a number carried in the pointer, so the pointer value is compared and
    // never read as a string.
    for (const Builtin& candidate : builtins)
      if (candidate.cls == reinterpret_cast<uintptr_t>(windowClass)) b = &candidate;
    if (b == nullptr) {
      setError(PMERR_INVALID_INTEGER_ATOM);
      return 0;
    }
    w->kind = b->kind;
    w->proc = b->proc;
  } else {
    const RegisteredClass* rc = findClass(windowClass);
    if (rc == nullptr) {
      setError(PMERR_INVALID_PARAMETER);
      return 0;
    }
    w->kind = WindowKind::Client;
    w->proc = rc->proc;
    w->classStyle = rc->style;
    // Window words start as zero bytes, as many as the class registered.
    w->words.assign(rc->windowWords, 0);
  }
  w->parent = parent;
  w->owner = owner;
  w->style = style & ~WS_VISIBLE;  // shown once WM_CREATE has run
  w->id = static_cast<USHORT>(id);
  if (text) w->text = text;
  w->x = x;
  w->y = y;
  w->cx = cx;
  w->cy = cy;
  parsePresParams(*w, presParams);
  initializeControl(*w, ctlData);
  if (extras) {
    w->isDialog = extras->isDialog;
    w->iconId = extras->iconId;
  }

  // Ownership passes on here and w is empty afterwards; from now on the window is reached through
  // its handle.
  HWND h = allocateHandle(std::move(w));
  if (h == 0) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // Children of HWND_OBJECT are not linked into a child list. An insertBehind of 0 means the top.
  if (parent != HWND_OBJECT) insertChild(*findWindow(parent), h, insertBehind ? insertBehind : HWND_TOP);
  Window* nw = findWindow(h);
  // The backend learns of the window before WM_CREATE, so that changes made by the handler concern
  // a window it has already been told about.
  if (mirroredByBackend(*nw)) windowBackend().windowCreated(h);

  // A nonzero answer to WM_CREATE refuses the window, which is then destroyed in the usual way,
  // WM_DESTROY included.
  if (LONGFROMMR(WinSendMsg(h, WM_CREATE, ctlData, MPVOID)) != 0) {
    WinDestroyWindow(h);
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // The handler may have destroyed the window, so the earlier pointer is not reused.
  nw = findWindow(h);
  if (nw == nullptr) return 0;
  // A dialog's own procedure takes over once the frame exists, as it does
  // on the platform: it sees WM_INITDLG, not WM_CREATE.
  if (extras && extras->proc) nw->proc = extras->proc;
  // The test reads the caller's style, because the record's copy had the bit removed.
  if (style & WS_VISIBLE) WinShowWindow(h, TRUE);
  return h;
}

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
  return createWindow(hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner, hwndInsertBehind, id,
                      pCtlData, pPresParams);
}

namespace {

// The platform's order: a window hears WM_DESTROY while its children are
// still there, then the children go, then the window.  A window being
// destroyed is marked, so that destroying it again (from a WM_DESTROY
// handler, its own or a child's) does nothing more.
void destroyTree(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || w->destroying) return;
  w->destroying = true;
  WinSendMsg(hwnd, WM_DESTROY, MPVOID, MPVOID);
  // Children made during WM_DESTROY go too; one already being destroyed
  // finishes by itself.
  for (int pass = 0; pass < 2; ++pass) {
    w = findWindow(hwnd);
    // A copy is needed because each destroyed child removes itself from the parent's list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) destroyTree(child);
  }
  w = findWindow(hwnd);
  Core& c = coreState();
  // The backend is told while the record still exists and can be read.
  if (mirroredByBackend(*w)) windowBackend().windowDestroyed(hwnd);
  if (Window* parent = findWindow(w->parent)) {
    removeChild(*parent, hwnd);
    // The parent must not keep the handle of a client or menu that is gone.
    if (parent->client == hwnd) parent->client = 0;
    if (parent->menu == hwnd) parent->menu = 0;
  }
  // Timers and paint scopes name the window by handle and would otherwise outlive it.
  c.timers.erase(
      std::remove_if(c.timers.begin(), c.timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
      c.timers.end());
  std::erase_if(c.painting, [hwnd](const PaintScope& p) { return p.hwnd == hwnd; });
  // The focus is cleared without messages; WinDestroyWindow chooses the window that gets it next.
  if (c.focus == hwnd) c.focus = 0;
  if (c.active == hwnd) {
    c.active = 0;
    windowBackend().activeChanged(0);
  }
  if (c.menuModeFrame == hwnd) endMenuMode();
  releaseHandle(hwnd);
}

}  // namespace

// Destroys the window with everything inside it, then settles the focus if it was in there.
// Windows it merely owns are not part of its tree and are not destroyed here.
BOOL WinDestroyWindow(HWND hwnd) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  if (w->destroying) return TRUE;  // under way already
  Core& c = coreState();
  // The focus position and the parent are noted first, because destroyTree removes the links they
  // are found through.
  HWND focusTop = topLevelOf(c.focus);
  bool focusInside = c.focus != 0 && (c.focus == hwnd || isAncestor(hwnd, c.focus));
  HWND parent = w->parent;
  destroyTree(hwnd);
  if (focusInside) {
    // The focus falls back to the surviving parent, or to nobody.
    c.focus = 0;
    // The parent gets the focus only if it survived and lies in the same top-level window as
    // before. Closing a focused button hands the focus to its dialog; closing a top-level window
    // leaves it with nobody.
    if (parent != HWND_DESKTOP && parent != HWND_OBJECT && findWindow(parent) &&
        topLevelOf(parent) == focusTop)
      setFocusWindow(parent);
    else
      windowBackend().focusChanged(0);
  }
  return TRUE;
}

// Searches direct children only, from the top down, so the topmost wins when an id occurs twice.
// No match gives 0 without an error; an unknown parent sets one.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  Window* w = findWindow(hwndParent);
  if (w == nullptr) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  for (HWND child : w->children) {
    Window* cw = findWindow(child);
    if (cw && cw->id == id) return child;
  }
  return 0;
}

// Returns a relative of the window, or 0 if it has none. Siblings follow the z-order: in A, B, C
// the QW_NEXT of A is B and the QW_PREV of A is 0.
HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return 0;
  Window* parent = findWindow(w->parent);
  switch (cmd) {
    case QW_PARENT:
      return w->parent;
    case QW_OWNER:
      return w->owner;
    case QW_TOP:
      return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM:
      return w->children.empty() ? 0 : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
      if (parent == nullptr) return 0;
      auto& v = parent->children;
      auto it = std::find(v.begin(), v.end(), hwnd);
      // A window that its parent does not list, such as a child of HWND_OBJECT, has no siblings to
      // report.
      if (it == v.end()) return 0;
      if (cmd == QW_NEXT) return (it + 1 == v.end()) ? 0 : *(it + 1);
      return it == v.begin() ? 0 : *(it - 1);
    }
    default:
      setError(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
  }
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  return findRealWindow(hwnd) != nullptr;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Window* w = findWindow(hwnd);
  return w != nullptr && isWindowVisible(*w);
}

// Sets the window's own flag and then compares its visibility on screen before and after, since
// the two can differ.
BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  bool was = isWindowVisible(*w);
  ULONG oldStyle = w->style;
  if (fShow)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  // The backend hears of the window's own flag, whatever its parent's: a
  // control shown or hidden in a dialog not yet shown is shown or hidden
  // with it.
  if (oldStyle != w->style && mirroredByBackend(*w))
    windowBackend().windowChanged(hwnd, WindowChange::Visibility);
  bool now = isWindowVisible(*w);
  // Under a hidden parent only the flag changes, and there is nothing to paint or to drop.
  if (was == now) return TRUE;
  if (now)
    invalidateTree(*w);
  else
    validateTree(*w);
  return TRUE;
}

// Changes this window's flag alone. Its children keep theirs, though isInputBlocked still stops
// input to them.
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  ULONG old = w->style;
  if (fEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (old != w->style && mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::Enabled);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED);
}

// Text.  The spin button keeps its value as its text, so a plain text query
// reads what it shows.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
  // Without room for even the terminator nothing is written.
  if (cchBufferMax <= 0 || pchBuffer == nullptr) {
    (void)findOrFail(hwnd);
    return 0;
  }
  // Whatever the handle, the caller reads a text: empty for a non-window.
  pchBuffer[0] = '\0';
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return 0;
  // One byte is kept for the terminator: "Hello" in a buffer of 4 becomes "Hel" and the result is
  // 3.
  size_t n = std::min(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, w->text.data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}

// Counts bytes without the terminator, so a buffer for the whole text needs one more.
LONG WinQueryWindowTextLength(HWND hwnd) {
  Window* w = findOrFail(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  // A null pointer sets an empty text.
  std::string text = pszText ? pszText : "";
  if (w->kind == WindowKind::EntryField)
    replaceEntryFieldText(*w, std::move(text));
  else
    // A spin button shows the text as it is; text that is not a number
    // within its limits is refused at the next value query.
    w->text = std::move(text);
  if (mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::Text);
  // Windows of registered classes are repainted so that their procedure can draw the new text.
  if (w->kind == WindowKind::Client) invalidateWindow(*w);
  return TRUE;
}

// Window words: bytes of the class's size, bounds-checked.
namespace {
// Copies one value between the window's bytes and the caller, in the direction store gives. The
// copy goes through memcpy because index need not be aligned for T.
template <typename T>
bool windowWord(HWND hwnd, LONG index, T* value, bool store) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return false;
  // The sign is tested before the cast, which would turn a negative index into a huge one. With 4
  // bytes of words, a ULONG fits at 0 but not at 2, as 2 + 4 exceeds 4.
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w->words.size()) {
    setError(PMERR_PARAMETER_OUT_OF_RANGE);
    return false;
  }
  if (store)
    std::memcpy(w->words.data() + index, value, sizeof(T));
  else
    std::memcpy(value, w->words.data() + index, sizeof(T));
  return true;
}
}  // namespace

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  // QWS_ID names the window's id, which lives in the record and not among the window words.
  if (index == QWS_ID) {
    Window* w = findOrFail(hwnd);
    return w ? w->id : 0;
  }
  USHORT v = 0;
  return windowWord(hwnd, index, &v, false) ? v : 0;
}

// A failed read gives 0, the same as a stored 0.
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  ULONG v = 0;
  return windowWord(hwnd, index, &v, false) ? v : 0;
}
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  return windowWord(hwnd, index, &ul, true);
}
// A pointer takes sizeof(PVOID) bytes, 8 on a 64-bit system, and the class must have registered
// enough words for it.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  PVOID v = nullptr;
  return windowWord(hwnd, index, &v, false) ? v : nullptr;
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  return windowWord(hwnd, index, &p, true);
}
