// Window handles and the core's state.
//
// A handle is a slot index in its low 16 bits and the slot's generation in
// its high 16 bits (never 0, so handles never fall into the special values
// 1..4).  Freed slots are reused first in, first out, and only while at
// least kSpareSlots of them are free: a slot comes back only after that many
// other windows have been made, and its generation wraps only after 65,535
// comebacks, so a handle kept after its window went names a later window only
// after some 268 million windows, far beyond any real run.  Lookup stays an
// index into a table.
#include <algorithm>

#include "platform/window/window_core.h"

namespace platform::core {

Core& coreState() {
  static Core c;
  return c;
}

void setError(ERRORID error) {
  coreState().lastError = error;
}

Window* findWindow(HWND hwnd) {
  Core& c = coreState();
  if (hwnd == HWND_DESKTOP) return &c.desktop;
  if (hwnd == HWND_OBJECT) return &c.object;
  size_t slot = hwnd & 0xFFFF;
  if (slot == 0 || slot >= c.slots.size() || !c.slots[slot]) return nullptr;
  if (c.generations[slot] != (hwnd >> 16)) return nullptr;
  return c.slots[slot].get();
}

Window* findRealWindow(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || w->kind == WindowKind::Desktop || w->kind == WindowKind::Object) return nullptr;
  return w;
}

Window* findOrFail(HWND hwnd) {
  Window* w = findRealWindow(hwnd);
  if (w == nullptr) setError(PMERR_INVALID_HWND);
  return w;
}

HWND allocateHandle(std::unique_ptr<Window> w) {
  Core& c = coreState();
  if (c.slots.empty()) {
    c.slots.emplace_back();  // slot 0 is never used
    c.generations.push_back(0);
  }
  size_t slot;
  bool tableFull = c.slots.size() > 0xFFFF;
  if (!c.freeSlots.empty() && (c.freeSlots.size() >= kSpareSlots || tableFull)) {
    slot = c.freeSlots.front();
    c.freeSlots.pop_front();
  } else if (!tableFull) {
    slot = c.slots.size();
    c.slots.emplace_back();
    c.generations.push_back(0);
  } else {
    return 0;  // 65,535 windows at once
  }
  USHORT gen = static_cast<USHORT>(c.generations[slot] + 1);
  if (gen == 0) gen = 1;
  c.generations[slot] = gen;
  HWND h = (static_cast<HWND>(gen) << 16) | static_cast<HWND>(slot);
  w->handle = h;
  c.slots[slot] = std::move(w);
  return h;
}

void releaseHandle(HWND hwnd) {
  Core& c = coreState();
  size_t slot = hwnd & 0xFFFF;
  c.slots[slot].reset();
  c.freeSlots.push_back(static_cast<USHORT>(slot));
}

void resetWindowSystem() {
  Core& c = coreState();
  c.slots.clear();
  c.generations.clear();
  c.freeSlots.clear();
  c.desktop = Window{};
  c.desktop.kind = WindowKind::Desktop;
  c.desktop.handle = HWND_DESKTOP;
  c.desktop.style = WS_VISIBLE;
  c.object = Window{};
  c.object.kind = WindowKind::Object;
  c.object.handle = HWND_OBJECT;
  c.classes.clear();
  c.queue.clear();
  c.invalidWindows.clear();
  c.painting.clear();
  c.timers.clear();
  c.modals.clear();
  c.focus = c.active = c.menuModeFrame = 0;
  c.menuOpenPath.clear();
  c.menuModeItem = 0;
  c.menuModeItemIsOpenHead = false;
  c.postedTexts.clear();
  c.initialized = c.queueCreated = c.endRequested = false;
  c.lastError = 0;
}

namespace {
struct CoreInitializer {
  CoreInitializer() { resetWindowSystem(); }
} coreInitializer;
}  // namespace

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

HAB WinInitialize(ULONG) {
  // A backend without its display cannot show a window: no anchor block.
  if (!coreState().initialized && !windowBackend().open()) return 0;
  coreState().initialized = true;
  return 1;
}

BOOL WinTerminate(HAB hab) {
  if (hab != 1 || !coreState().initialized) return FALSE;
  coreState().initialized = false;
  return TRUE;
}

BOOL WinClaimInstance(PCSZ pszKey) {
  if (pszKey == nullptr || *pszKey == '\0') return TRUE;
  return windowBackend().claimInstance(pszKey) ? TRUE : FALSE;
}

ERRORID WinGetLastError(HAB) {
  ERRORID e = coreState().lastError;
  coreState().lastError = 0;
  return e;
}
