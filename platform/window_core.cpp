// The window core: handles, classes, windows and their tree, the message
// queue, sending and posting, painting, focus, activation and z-order.
//
// A handle is the slot index in its low 16 bits and the slot's generation in
// its high 16 bits, so a destroyed window's handle is not taken for a new
// window.  Handles therefore never fall into the special values 1..4.
#include "platform/window_core.h"

#include <algorithm>
#include <cstring>

#include "platform/help_hook.h"
#include "platform/modal_log.h"

namespace platform::core {

// All shared state sits in one function-local static, built on first use. That matters because the
// file-scope initializer further down calls this during static initialization, and other files may
// do so before it has run.
Core& coreState() {
  static Core c;
  return c;
}

void setError(ERRORID error) {
  coreState().lastError = error;
}

// Also resolves the two special handles, so walks up the parent chain and lookups of a parent work
// for top-level windows. For other handles both halves must match: a handle whose slot has been
// refilled fails on the generation. The pointer is owned by the slot table and dies with the
// window, so look it up again after any call that can run a window procedure.
Window* findWindow(HWND hwnd) {
  Core& c = coreState();
  if (hwnd == HWND_DESKTOP) return &c.desktop;
  if (hwnd == HWND_OBJECT) return &c.object;
  size_t slot = hwnd & 0xFFFF;
  if (slot == 0 || slot >= c.slots.size() || !c.slots[slot]) return nullptr;
  if (c.generations[slot] != (hwnd >> 16)) return nullptr;
  return c.slots[slot].get();
}

namespace {

// Returns null for the desktop and object windows as well as for dead handles. The loops that
// climb by parent rely on this to stop at the root.
Window* findRealWindow(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || w->kind == WindowKind::Desktop || w->kind == WindowKind::Object) return nullptr;
  return w;
}

// For API entry points that act on one real window: passing HWND_DESKTOP or HWND_OBJECT fails here
// just like a stale handle, with the error already set for the caller.
Window* findOrFail(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  if (w == nullptr) setError(PMERR_INVALID_HWND);
  return w;
}

// Takes ownership of the window and returns its handle, or 0 when the table is full, in which case
// the window is freed on return. Freed slots are reused last in, first out, before the table
// grows. Example: slot 5 with generation 2 moves to generation 3 and yields handle 0x00030005.
HWND allocateHandle(std::unique_ptr<Window> w) {
  Core& c = coreState();
  USHORT slot;
  if (!c.freeSlots.empty()) {
    slot = c.freeSlots.back();
    c.freeSlots.pop_back();
  } else {
    if (c.slots.empty()) {
      c.slots.emplace_back();  // slot 0 is never used
      c.generations.push_back(0);
    }
    // A slot must fit in 16 bits, so the highest one handed out is 0xFFFF.
    if (c.slots.size() > 0xFFFF) return 0;
    slot = static_cast<USHORT>(c.slots.size());
    c.slots.emplace_back();
    c.generations.push_back(0);
  }
  USHORT gen = static_cast<USHORT>(c.generations[slot] + 1);
  // Generation 0 is skipped on wraparound. It would give a handle below 0x10000, which could
  // collide with 0 or with the special handle values.
  if (gen == 0) gen = 1;
  c.generations[slot] = gen;
  HWND h = (static_cast<HWND>(gen) << 16) | slot;
  w->handle = h;
  c.slots[slot] = std::move(w);
  return h;
}

// The generation stays as it is and is only raised on reuse. Until then the empty slot itself
// makes the old handle fail in findWindow. The caller must pass a live handle, since nothing is
// checked here.
void releaseHandle(HWND hwnd) {
  Core& c = coreState();
  size_t slot = hwnd & 0xFFFF;
  c.slots[slot].reset();
  c.freeSlots.push_back(static_cast<USHORT>(slot));
}

// Built-in classes are small integers dressed up as pointers, 0xFFFF0000 to 0xFFFFFFFF, not
// strings. This test has to come before any code that reads the name's characters.
bool isBuiltinClass(PCSZ cls) {
  return (reinterpret_cast<uintptr_t>(cls) & ~uintptr_t{0xFFFF}) == 0xFFFF0000u;
}

const RegisteredClass* findClass(PCSZ name) {
  if (name == nullptr || isBuiltinClass(name)) return nullptr;
  for (const RegisteredClass& rc : coreState().classes)
    if (rc.name == name) return &rc;
  return nullptr;
}

bool isTopLevel(const Window& w) {
  return w.parent == HWND_DESKTOP;
}

// Object windows have no counterpart on the screen, so the backend must not be told about them.
// Calls to windowCreated, windowChanged and windowDestroyed are guarded by this.
bool mirroredByBackend(const Window& w) {
  return w.kind != WindowKind::Object && w.parent != HWND_OBJECT;
}

void removeChild(Window& parent, HWND child) {
  auto& v = parent.children;
  v.erase(std::remove(v.begin(), v.end(), child), v.end());
}

// The child list runs from topmost (front) to bottommost (back). Inserting C behind A in [A, B]
// gives [A, C, B]. If the sibling to go behind is not in the list, the child goes to the top. The
// child must not be in the list already, so callers that reorder use removeChild first.
void insertChild(Window& parent, HWND child, HWND insertBehind) {
  auto& v = parent.children;
  if (insertBehind == HWND_BOTTOM) {
    v.push_back(child);
    return;
  }
  auto it = std::find(v.begin(), v.end(), insertBehind);
  if (insertBehind == HWND_TOP || it == v.end())
    v.insert(v.begin(), child);
  else
    v.insert(it + 1, child);
}

// A window counts as its own ancestor here, because the walk starts at hwnd itself.
bool isAncestor(HWND ancestor, HWND hwnd) {
  for (Window* w = findRealWindow(hwnd); w != nullptr; w = findRealWindow(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

// Only windows of registered classes are painted by their procedures; the
// built-in controls and frames are drawn by the backend from their state.
bool paintedByProcedure(const Window& w) {
  return w.kind == WindowKind::Client;
}

// Visits hidden and backend-drawn windows too, since invalidateWindow filters them out one by one.
// A control can therefore be passed over while a client window below it is still marked.
void invalidateTree(Window& w) {
  invalidateWindow(w);
  for (HWND child : w.children)
    if (Window* cw = findRealWindow(child)) invalidateTree(*cw);
}

void validate(Window& w) {
  w.invalid = false;
  w.invalidRect = RECTL{};
}

void validateTree(Window& w) {
  validate(w);
  for (HWND child : w.children)
    if (Window* cw = findRealWindow(child)) validateTree(*cw);
}

// The interior of a frame, in the frame's coordinates.
RECTL frameInterior(const Window& frame) {
  WindowMetrics m = windowBackend().metrics();
  LONG border = 0;
  if (frame.frameFlags & FCF_SIZEBORDER)
    border = m.sizeBorder;
  else if ((frame.frameFlags & FCF_DLGBORDER) || (frame.style & FS_DLGBORDER))
    border = m.dialogBorder;
  else if ((frame.frameFlags & FCF_BORDER) || (frame.style & FS_BORDER))
    border = m.thinBorder;
  LONG top = frame.cy - border;
  if (frame.frameFlags & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX)) top -= m.titleBarHeight;
  if (frame.menu) top -= m.menuBarHeight;
  RECTL r{border, border, std::max(border, frame.cx - border), std::max(border, top)};
  return r;
}

// Must follow each size change of the frame, and also the first setting of its client, as the
// client has no size of its own until then. A client without CS_SIZEREDRAW is moved and resized
// but not marked for repainting.
void layoutClient(Window& frame) {
  Window* client = findRealWindow(frame.client);
  if (client == nullptr) return;
  RECTL r = frameInterior(frame);
  LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
  bool resized = cx != client->cx || cy != client->cy;
  client->x = r.xLeft;
  client->y = r.yBottom;
  client->cx = cx;
  client->cy = cy;
  if (mirroredByBackend(*client)) windowBackend().windowChanged(client->handle, WindowChange::Geometry);
  if (resized && (client->classStyle & CS_SIZEREDRAW)) invalidateWindow(*client);
}

}  // namespace

// A window is visible only if it and each window above it up to the desktop has WS_VISIBLE.
// Anything that leads up to the object window, or to a parent that no longer exists, counts as
// hidden.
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

// Climbs to the window whose parent is the desktop. The result is 0 for dead handles and for
// windows under HWND_OBJECT, so callers must expect 0.
HWND topLevelOf(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  while (w != nullptr && !isTopLevel(*w)) w = findRealWindow(w->parent);
  return w ? w->handle : 0;
}

// Climbs from a dialog to the top-level window of its owner, and on through nested dialogs, until
// it meets a window that is not a dialog or has no usable owner. The limit of 64 steps ends the
// walk if owners form a ring.
HWND helpFrameOf(HWND hwnd) {
  HWND top = topLevelOf(hwnd);
  for (int guard = 0; guard < 64; ++guard) {
    Window* w = findRealWindow(top);
    if (w == nullptr || !w->isDialog) break;
    HWND ownerTop = topLevelOf(w->owner);
    if (ownerTop == 0 || ownerTop == top) break;
    top = ownerTop;
  }
  return top;
}

// Unlike WinIsWindowEnabled, which reads just the window's own flag, this also reports a window as
// blocked when any window above it is disabled.
bool isInputBlocked(HWND hwnd) {
  for (Window* w = findRealWindow(hwnd); w != nullptr; w = findRealWindow(w->parent))
    if (w->style & WS_DISABLED) return true;
  return false;
}

// Marks the whole window, widening any smaller rectangle already pending. The handle joins the
// list only on the change from valid to invalid. A window validated and marked again can still be
// listed twice, which is harmless because takePaintMessage drops entries that are no longer
// invalid.
void invalidateWindow(Window& w) {
  if (!paintedByProcedure(w) || !isWindowVisible(w)) return;
  RECTL all{0, 0, w.cx, w.cy};
  if (!w.invalid) {
    w.invalid = true;
    w.invalidRect = all;
    coreState().invalidWindows.push_back(w.handle);
  } else {
    w.invalidRect = all;
  }
}

// Drops all windows without sending WM_DESTROY or telling the backend. Generations restart as
// well, so handles repeat: the first window created afterwards is 0x00010001 again, and handles
// kept from before the reset must not be used.
void resetWindowSystem() {
  Core& c = coreState();
  c.slots.clear();
  c.generations.clear();
  c.freeSlots.clear();
  c.desktop = Window{};
  c.desktop.kind = WindowKind::Desktop;
  c.desktop.handle = HWND_DESKTOP;
  // Without this flag on the desktop's record, code that reads its style would see it as hidden;
  // isWindowVisible itself goes by the kind.
  c.desktop.style = WS_VISIBLE;
  c.object = Window{};
  c.object.kind = WindowKind::Object;
  c.object.handle = HWND_OBJECT;
  c.classes.clear();
  c.queue.clear();
  c.invalidWindows.clear();
  c.timers.clear();
  c.modals.clear();
  c.focus = c.active = c.menuModeFrame = 0;
  c.menuModeItem = 0;
  c.initialized = c.queueCreated = false;
  c.lastError = 0;
}

namespace {
struct CoreInitializer {
  // Runs before main so that the desktop and object records have their kind and handle by the time
  // the first window is created.
  CoreInitializer() { resetWindowSystem(); }
} coreInitializer;
}  // namespace

// ---------------------------------------------------------------------------
// Creation and destruction

HWND createWindow(HWND parent, PCSZ windowClass, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                  HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams) {
  Window* parentWindow = findWindow(parent);
  if (parentWindow == nullptr) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  if (owner != 0 && findWindow(owner) == nullptr) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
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
    // The window words start as zeros, so a procedure can recognise a pointer it has not stored
    // yet. Their size, like the procedure and style, is copied from the class and does not follow
    // a later registration.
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

  HWND h = allocateHandle(std::move(w));
  if (h == 0) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // Windows under HWND_OBJECT are not entered in its child list, so QW_NEXT and QW_PREV find no
  // siblings for them.
  if (parent != HWND_OBJECT) insertChild(*findWindow(parent), h, insertBehind ? insertBehind : HWND_TOP);
  Window* nw = findWindow(h);
  if (mirroredByBackend(*nw)) windowBackend().windowCreated(h);

  if (LONGFROMMR(WinSendMsg(h, WM_CREATE, ctlData, MPVOID)) != 0) {
    // The window is already linked and known to the backend, so it goes through the normal
    // destruction and also receives WM_DESTROY. The error is set afterwards so that nothing done
    // during destruction can replace it.
    WinDestroyWindow(h);
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // The procedure may have destroyed its own window during WM_CREATE, so the earlier pointer
  // cannot be trusted.
  nw = findWindow(h);
  if (nw == nullptr) return 0;
  if (style & WS_VISIBLE) WinShowWindow(h, TRUE);
  return h;
}

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

HAB WinInitialize(ULONG) {
  coreState().initialized = true;
  return 1;
}

BOOL WinTerminate(HAB hab) {
  if (hab != 1 || !coreState().initialized) return FALSE;
  coreState().initialized = false;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  Core& c = coreState();
  if (hab != 1 || !c.initialized) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  if (c.queueCreated) {
    setError(PMERR_ALREADY_EXISTS);
    return 0;
  }
  c.queueCreated = true;
  return 1;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  Core& c = coreState();
  if (hmq != 1 || !c.queueCreated) {
    setError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  c.queueCreated = false;
  c.queue.clear();
  return TRUE;
}

// Reading the error clears it, so a second call returns 0 until something fails again. Successful
// calls do not reset it.
ERRORID WinGetLastError(HAB) {
  ERRORID e = coreState().lastError;
  coreState().lastError = 0;
  return e;
}

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (pszClassName == nullptr || isBuiltinClass(pszClassName) || *pszClassName == '\0' ||
      pfnWndProc == nullptr || cbWindowData > 0x10000) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  for (RegisteredClass& rc : coreState().classes) {
    // Windows that already exist keep the procedure, style and word size they were created with;
    // only later ones see the change.
    if (rc.name == pszClassName) {  // registering again replaces the class
      rc.proc = pfnWndProc;
      rc.style = flStyle;
      rc.windowWords = cbWindowData;
      return TRUE;
    }
  }
  coreState().classes.push_back(RegisteredClass{pszClassName, pfnWndProc, flStyle, cbWindowData});
  return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
  return createWindow(hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner, hwndInsertBehind, id,
                      pCtlData, pPresParams);
}

// Checks the client class and menu template before creating anything, so those failures leave
// nothing to undo. The frame then stays hidden while its menu and client are added, and is shown
// last. Later failures destroy the frame, which takes its children with it.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
  if (phwndClient) *phwndClient = 0;
  ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
  const platform::ResourceModule* module = resourceModuleOf(hmod);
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
  HWND frame = createWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0, HWND_TOP,
                            idResources, &frameData, nullptr);
  if (frame == 0) return 0;
  Window* fw = findWindow(frame);
  if ((flags & FCF_ICON) && module && platform::findBinaryResource(*module, RT_POINTER, idResources))
    fw->iconId = idResources;
  if ((flags & FCF_MENU) && !loadMenu(frame, *module, idResources)) {
    WinDestroyWindow(frame);
    setError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  if (pszClientClass != nullptr && *pszClientClass != '\0') {
    HWND client = createWindow(frame, pszClientClass, nullptr, styleClient & ~WS_VISIBLE, 0, 0, 0, 0, frame,
                               HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    fw = findWindow(frame);
    if (client == 0 || fw == nullptr) {
      // Saved first because destroying the frame runs window procedures that may overwrite the
      // last error.
      ERRORID e = coreState().lastError;
      if (fw) WinDestroyWindow(frame);
      setError(e ? e : PMERR_INVALID_PARAMETER);
      return 0;
    }
    fw->client = client;
    // Setting the flag directly is enough: the frame is still hidden, so the client does not
    // become visible yet. Showing the frame later marks the client for painting through
    // invalidateTree.
    findWindow(client)->style |= WS_VISIBLE;
    layoutClient(*fw);
    if (phwndClient) *phwndClient = client;
  }
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  return frame;
}

namespace {

// Children go first, so a parent still exists while its children handle WM_DESTROY. Afterwards
// each window is unlinked, its timers are removed and references to it in the shared state are
// cleared, before its slot is freed. Posted messages and paint entries stay behind; the dead
// handle makes them fail or be dropped when their turn comes.
void destroyTree(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  // A copy is needed because each destroyed child removes itself from the parent's list.
  std::vector<HWND> children = w->children;
  for (HWND child : children) destroyTree(child);
  WinSendMsg(hwnd, WM_DESTROY, MPVOID, MPVOID);
  // The WM_DESTROY handler may itself have destroyed this window, so it is looked up again before
  // any more of it is touched.
  w = findWindow(hwnd);
  if (w == nullptr) return;
  Core& c = coreState();
  if (mirroredByBackend(*w)) windowBackend().windowDestroyed(hwnd);
  if (Window* parent = findWindow(w->parent)) {
    removeChild(*parent, hwnd);
    if (parent->client == hwnd) parent->client = 0;
    if (parent->menu == hwnd) parent->menu = 0;
  }
  c.timers.erase(
      std::remove_if(c.timers.begin(), c.timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
      c.timers.end());
  if (c.focus == hwnd) c.focus = 0;
  if (c.active == hwnd) c.active = 0;
  if (c.menuModeFrame == hwnd) c.menuModeFrame = 0;
  releaseHandle(hwnd);
}

}  // namespace

BOOL WinDestroyWindow(HWND hwnd) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  Core& c = coreState();
  // These facts must be gathered before destroyTree, which frees the window and clears the focus,
  // leaving nothing to ask afterwards.
  HWND focusTop = topLevelOf(c.focus);
  bool focusInside = c.focus != 0 && (c.focus == hwnd || isAncestor(hwnd, c.focus));
  HWND parent = w->parent;
  destroyTree(hwnd);
  if (focusInside) {
    // The focus falls back to the surviving parent, or to nobody.
    c.focus = 0;
    if (parent != HWND_DESKTOP && parent != HWND_OBJECT && findWindow(parent) &&
        topLevelOf(parent) == focusTop)
      setFocusWindow(parent);
    else
      windowBackend().focusChanged(0);
  }
  return TRUE;
}

// Searches direct children only, from top to bottom, so with duplicate ids the topmost one is
// found. Finding none returns 0 without setting an error. The desktop is accepted as a parent.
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
    // Next means one step down in z-order and previous one step up; at either end the answer is 0.
    case QW_NEXT:
    case QW_PREV: {
      if (parent == nullptr) return 0;
      auto& v = parent->children;
      auto it = std::find(v.begin(), v.end(), hwnd);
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

// The flag is stored even when an ancestor is hidden, but then nothing changes on the screen and
// the backend is not told. Hiding also validates the whole subtree, so that no WM_PAINT goes out
// for windows nobody can see.
BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  bool was = isWindowVisible(*w);
  if (fShow)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  bool now = isWindowVisible(*w);
  if (was == now) return TRUE;
  if (mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::Visibility);
  if (now)
    invalidateTree(*w);
  else
    validateTree(*w);
  return TRUE;
}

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

namespace platform::core {

namespace {

void moveToTop(Window& w, Window& parent) {
  // Already topmost: returning here spares the backend a needless z-order change.
  if (!parent.children.empty() && parent.children.front() == w.handle) return;
  removeChild(parent, w.handle);
  insertChild(parent, w.handle, HWND_TOP);
  if (mirroredByBackend(w)) windowBackend().windowChanged(w.handle, WindowChange::ZOrder);
}

// The top-level windows owned by topLevel or by a window inside it (a dialog
// of the frame, the About box of its client) come up with it and stay above
// it, in their own order: raising a frame never buries its open dialog.
void raiseOwnedWindows(HWND topLevel, std::vector<HWND>& raised) {
  Window& desktop = coreState().desktop;
  std::vector<HWND> owned;
  for (HWND h : desktop.children) {
    Window* w = findRealWindow(h);
    if (w == nullptr || w->owner == 0 || std::find(raised.begin(), raised.end(), h) != raised.end()) continue;
    if (topLevelOf(w->owner) == topLevel) owned.push_back(h);
  }
  // Raised from the back so that they keep their order: with A above B, B goes to the top first
  // and then A, giving A, B again. The raised list keeps a window from being handled twice and
  // ends the recursion when owners form a ring.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    if (Window* w = findRealWindow(*it)) moveToTop(*w, desktop);
    raised.push_back(*it);
  }
  for (HWND h : owned) raiseOwnedWindows(h, raised);
}

}  // namespace

void raiseWindow(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  if (w == nullptr) return;
  Window* parent = findWindow(w->parent);
  if (parent == nullptr || w->parent == HWND_OBJECT) return;
  moveToTop(*w, *parent);
  if (isTopLevel(*w)) {
    std::vector<HWND> raised{hwnd};
    raiseOwnedWindows(hwnd, raised);
  }
}

// The new focus and active window are stored before any message goes out, so handlers that query
// them see the new state. Deactivation comes before activation, and losing the focus before
// gaining it. Passing 0 takes the focus away but leaves the active window as it is.
void setFocusWindow(HWND hwnd) {
  Core& c = coreState();
  HWND old = c.focus;
  if (old == hwnd) return;
  c.focus = hwnd;
  if (HWND top = topLevelOf(hwnd)) {
    // Remembered so that activateWindow can return the focus to this window later.
    if (Window* tw = findWindow(top)) tw->savedFocus = hwnd;
    if (c.active != top) {
      HWND previous = c.active;
      c.active = top;
      if (previous) WinSendMsg(previous, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top));
      WinSendMsg(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(previous));
    }
  }
  if (old && findWindow(old)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
  // A handler called above may have moved the focus elsewhere. In that case this window is not
  // told it has the focus, and the backend receives the current value, not the one asked for.
  if (hwnd && c.focus == hwnd) WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  windowBackend().focusChanged(c.focus);
}

// Activating a frame gives the focus back to the window of it that had it
// last, else to its client, else to the frame itself.
void activateWindow(HWND topLevel) {
  Window* w = findRealWindow(topLevel);
  if (w == nullptr) return;
  HWND target = 0;
  // The saved window may have been destroyed since, or may no longer belong to this top-level
  // window, so both are checked before it is used.
  if (w->savedFocus && findRealWindow(w->savedFocus) && topLevelOf(w->savedFocus) == topLevel)
    target = w->savedFocus;
  else if (w->client && findRealWindow(w->client))
    target = w->client;
  else
    target = topLevel;
  if (coreState().focus != 0 && topLevelOf(coreState().focus) == topLevel) return;  // already inside
  setFocusWindow(target);
}

}  // namespace platform::core

// Each part runs only if its flag is set in fl, in a fixed order: geometry, z-order, show or hide,
// then activation. Activation comes last so that the focus messages find the window already in
// place.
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
  if (geometry && mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::Geometry);
  if (resized) {
    if (w->kind == WindowKind::Frame) layoutClient(*w);
    if (w->classStyle & CS_SIZEREDRAW) invalidateWindow(*w);
  }
  if (fl & SWP_ZORDER) {
    Window* parent = findWindow(w->parent);
    if (parent && w->parent != HWND_OBJECT && hwndInsertBehind != hwnd) {
      // Going to the top takes raiseWindow, which brings owned dialogs along. Any other position
      // moves this window alone.
      if (hwndInsertBehind == HWND_TOP) {
        raiseWindow(hwnd);
      } else {
        removeChild(*parent, hwnd);
        insertChild(*parent, hwnd, hwndInsertBehind);
        if (mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::ZOrder);
      }
    }
  }
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  if (fl & SWP_ACTIVATE) activateWindow(topLevelOf(hwnd));
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr || pswp == nullptr) return FALSE;
  *pswp = SWP{};
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  pswp->fl = isWindowVisible(*w) ? SWP_SHOW : SWP_HIDE;
  return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  switch (iSysValue) {
    case SV_CXSCREEN:
      return windowBackend().screenWidth();
    case SV_CYSCREEN:
      return windowBackend().screenHeight();
    default:
      setError(PMERR_PARAMETER_OUT_OF_RANGE);
      return 0;
  }
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  if (prclDest == nullptr) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hwnd == HWND_DESKTOP) {
    *prclDest = RECTL{0, 0, windowBackend().screenWidth(), windowBackend().screenHeight()};
    return TRUE;
  }
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  *prclDest = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

// Text.  The spin button keeps its value as its text, so a plain text query
// reads what it shows.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return 0;
  if (cchBufferMax <= 0 || pchBuffer == nullptr) return 0;
  size_t n = std::min(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, w->text.data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  Window* w = findOrFail(hwnd);
  return w ? static_cast<LONG>(w->text.size()) : 0;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return FALSE;
  std::string text = pszText ? pszText : "";
  // Longer text is cut to the field's limit, not refused.
  if ((w->kind == WindowKind::EntryField) && text.size() > w->textLimit) text.resize(w->textLimit);
  // A spin button shows the text as it is; text that is not a number
  // within its limits is refused at the next value query.
  w->text = std::move(text);
  if (w->kind == WindowKind::EntryField) {
    w->cursor = w->text.size();
    w->changed = true;
  }
  if (mirroredByBackend(*w)) windowBackend().windowChanged(hwnd, WindowChange::Text);
  if (w->kind == WindowKind::Client) invalidateWindow(*w);
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  return coreState().focus;
}

HWND WinQueryActiveWindow(HWND) {
  return coreState().active;
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
  if (hwndNewFocus != 0 && findOrFail(hwndNewFocus) == nullptr) return FALSE;
  setFocusWindow(hwndNewFocus);
  return TRUE;
}

// Window words: bytes of the class's size, bounds-checked.
namespace {
template <typename T>
bool windowWord(HWND hwnd, LONG index, T* value, bool store) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return false;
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
  if (index == QWS_ID) {
    Window* w = findOrFail(hwnd);
    return w ? w->id : 0;
  }
  USHORT v = 0;
  return windowWord(hwnd, index, &v, false) ? v : 0;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  ULONG v = 0;
  return windowWord(hwnd, index, &v, false) ? v : 0;
}
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  return windowWord(hwnd, index, &ul, true);
}
PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  PVOID v = nullptr;
  return windowWord(hwnd, index, &v, false) ? v : nullptr;
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  return windowWord(hwnd, index, &p, true);
}

// ---------------------------------------------------------------------------
// Messages

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findRealWindow(hwnd);
  if (w == nullptr) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  PFNWP proc = w->proc;
  return proc ? proc(hwnd, msg, mp1, mp2) : 0;
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND item = WinWindowFromID(hwndDlg, idItem);
  if (item == 0) return 0;
  return WinSendMsg(item, msg, mp1, mp2);
}

namespace platform::core {
void postMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG q{};
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = static_cast<ULONG>(windowBackend().now());
  coreState().queue.push_back(q);
}
}  // namespace platform::core

// Handle 0 is accepted: such a message reaches whoever reads the queue, and dispatchMessage then
// ignores it.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd != 0 && findRealWindow(hwnd) == nullptr) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  postMessage(hwnd, msg, mp1, mp2);
  return TRUE;
}

namespace platform::core {

namespace {

// The entry stays at the front of the list after the message is given out, and is removed only
// once the window is found valid or gone. Painting must therefore validate the window, through
// WinBeginPaint or the default procedure.
bool takePaintMessage(QMSG& q) {
  auto& list = coreState().invalidWindows;
  while (!list.empty()) {
    HWND h = list.front();
    Window* w = findWindow(h);
    if (w == nullptr || !w->invalid) {
      list.erase(list.begin());
      continue;
    }
    q = QMSG{};
    q.hwnd = h;
    q.msg = WM_PAINT;
    q.time = static_cast<ULONG>(windowBackend().now());
    return true;
  }
  return false;
}

// Timers post nothing ahead of time: when the queue is empty and nothing
// needs painting, the earliest due timer gives one WM_TIMER and moves on by
// its period, so a slow reader never finds a backlog.
bool takeTimerMessage(QMSG& q, uint64_t& nextDeadline) {
  auto& timers = coreState().timers;
  uint64_t now = windowBackend().now();
  Timer* due = nullptr;
  nextDeadline = UINT64_MAX;
  for (Timer& t : timers) {
    if (t.due <= now && (due == nullptr || t.due < due->due)) due = &t;
    // Collects the earliest due time over all timers, so nextMessage knows how long it may wait.
    // It stays UINT64_MAX when there are no timers, and it is only of use when no timer is due.
    nextDeadline = std::min(nextDeadline, t.due);
  }
  if (due == nullptr) return false;
  q = QMSG{};
  q.hwnd = due->hwnd;
  q.msg = WM_TIMER;
  q.mp1 = MPFROMSHORT(static_cast<USHORT>(due->id));
  q.time = static_cast<ULONG>(now);
  due->due += due->period;
  // Missed periods are skipped. Example: due at 100 with period 50, read at 260: adding one period
  // gives 150, which is already past, so the next is due at 310. Read at 120 instead, it would
  // stay on its grid at 150.
  if (due->due <= now) due->due = now + due->period;
  return true;
}

}  // namespace

// Posted messages come first, then painting, then timers. After each wait the search starts again
// from the queue, since input may have posted something in the meantime. Returns false only when
// the backend reports that nothing more will come.
bool nextMessage(QMSG& q) {
  Core& c = coreState();
  for (;;) {
    if (!c.queue.empty()) {
      q = c.queue.front();
      c.queue.pop_front();
      return true;
    }
    if (takePaintMessage(q)) return true;
    uint64_t deadline;
    if (takeTimerMessage(q, deadline)) return true;
    if (!windowBackend().waitForInput(deadline)) return false;
  }
}

MRESULT dispatchMessage(const QMSG& q) {
  if (q.hwnd == 0) return 0;
  return WinSendMsg(q.hwnd, q.msg, q.mp1, q.mp2);
}

}  // namespace platform::core

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG) {
  if (pqmsg == nullptr) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!nextMessage(*pqmsg)) {
    // No input will come again (the headless script has run out): the loop
    // ends as if the user had closed the program.
    *pqmsg = QMSG{};
    pqmsg->msg = WM_QUIT;
    return FALSE;
  }
  return pqmsg->msg != WM_QUIT;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (pqmsg == nullptr) return 0;
  return dispatchMessage(*pqmsg);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
  switch (msg) {
    case WM_CLOSE:
      // The quit message is posted, not sent, so messages already in the queue are handled before
      // WinGetMsg returns FALSE and ends the loop.
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_PAINT: {
      // A window that does not paint is still made valid, or it would be
      // offered WM_PAINT for ever.
      if (Window* w = findWindow(hwnd)) {
        w->invalid = false;
        w->invalidRect = RECTL{};
      }
      return 0;
    }
    case WM_HELP:
      platform::requestHelp(helpFrameOf(hwnd), 0);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Painting

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  Window* w = findOrFail(hwnd);
  if (w == nullptr) return 0;
  if (prclPaint) *prclPaint = w->invalid ? w->invalidRect : RECTL{};
  w->invalid = false;
  w->invalidRect = RECTL{};
  return hwnd;
}

BOOL WinEndPaint(HPS hps) {
  return hps != 0;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG) {
  return hps != 0 && prcl != nullptr;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (hwnd == HWND_DESKTOP) {
    for (HWND top : w->children)
      if (Window* tw = findWindow(top)) invalidateTree(*tw);
    return TRUE;
  }
  // A window that does not paint itself or is not visible has nothing to mark, but with
  // fIncludeChildren the search still goes on to the client windows below it.
  if (!paintedByProcedure(*w) || !isWindowVisible(*w)) {
    if (fIncludeChildren) invalidateTree(*w);
    return TRUE;
  }
  RECTL r = prcl ? *prcl : RECTL{0, 0, w->cx, w->cy};
  if (w->invalid) {
    RECTL& u = w->invalidRect;
    // Grows the pending rectangle to cover both. Example: 0, 0, 10, 10 joined with 20, 5, 30, 15
    // becomes 0, 0, 30, 15, which also takes in the area between them.
    u = RECTL{std::min(u.xLeft, r.xLeft), std::min(u.yBottom, r.yBottom), std::max(u.xRight, r.xRight),
              std::max(u.yTop, r.yTop)};
  } else {
    // This call enters the window in the paint list but marks all of it, so the requested
    // rectangle has to be stored afterwards.
    invalidateWindow(*w);
    w->invalidRect = r;
  }
  if (fIncludeChildren)
    for (HWND child : w->children)
      if (Window* cw = findWindow(child)) invalidateTree(*cw);
  return TRUE;
}
