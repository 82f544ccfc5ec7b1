// The read-only view of the window core that backends draw from.
#include <cstdlib>
#include <cstring>

#include "platform/api/resources.h"
#include "platform/window/window_core.h"
#include "platform/window/window_view.h"

namespace platform::view {

using namespace platform::core;

namespace {

// Looks up what a backend needs to draw, from a window handle or from the core's shared state, and
// changes none of it. Handles are resolved through findWindow, and one that finds no window gives
// an empty, zero or default result instead of an error. Colours and fonts are decoded from a
// window's presentation parameters, icon and bitmap bytes are copied out of the program's own
// resources.
const PresParam* presParam(const Window& w, ULONG id) {
  for (const PresParam& p : w.presParams)
    if (p.id == id) return &p;
  return nullptr;
}

// A colour parameter holds the colour's RGB value in its first four bytes.
bool colorParam(HWND hwnd, ULONG id, RgbColor& color) {
  const Window* w = window(hwnd);
  const PresParam* p = w ? presParam(*w, id) : nullptr;
  // On failure color is left untouched, so a caller can set its default beforehand.
  if (p == nullptr || p->value.size() < 4) return false;
  ULONG v;
  // Copied bytewise because the stored value need not be aligned for a ULONG.
  std::memcpy(&v, p->value.data(), 4);
  color = v & 0x00FFFFFFu;
  return true;
}

std::vector<BYTE> resourceBytes(ULONG type, ULONG id) {
  if (id == 0) return {};
  const BinaryResource* r = findBinaryResource(programResourceModule(), type, id);
  if (r == nullptr || r->data == nullptr) return {};
  return std::vector<BYTE>(r->data, r->data + r->size);
}

}  // namespace

const Window* window(HWND hwnd) {
  return findWindow(hwnd);
}

bool isVisible(HWND hwnd) {
  const Window* w = findWindow(hwnd);
  return w != nullptr && isWindowVisible(*w);
}

RECTL frameInterior(HWND frame) {
  const Window* w = findWindow(frame);
  if (w == nullptr || w->kind != WindowKind::Frame) return RECTL{};
  return core::frameInterior(*w);
}

core::FrameDecorations frameDecorations(HWND frame) {
  const Window* w = findWindow(frame);
  if (w == nullptr || w->kind != WindowKind::Frame) return core::FrameDecorations{};
  return core::frameDecorations(w->frameFlags, w->style);
}

HWND focusWindow() {
  return coreState().focus;
}

HWND activeWindow() {
  return coreState().active;
}

MenuMode menuMode() {
  const Core& c = coreState();
  // Index in the open path of the submenu holding the highlighted item, -1 for the menu bar. With
  // two submenus open it is 1, or 0 when the highlight rests on the second one's head, which lies
  // one level up.
  const int level = int(c.menuOpenPath.size()) - 1 - (c.menuModeItemIsOpenHead ? 1 : 0);
  return MenuMode{c.menuModeFrame, c.menuOpenPath, c.menuModeItem, level};
}

RgbColor systemColor(LONG color) {
  return resolveColor(color);
}

RgbColor foregroundColor(HWND hwnd) {
  RgbColor c = 0x000000;
  colorParam(hwnd, PP_FOREGROUNDCOLOR, c);
  return c;
}

// "12.Helv" gives 12 points and the name "Helv"; a value without digits before its first dot gives
// the default request.
FontRequest font(HWND hwnd) {
  const Window* w = window(hwnd);
  const PresParam* p = w ? presParam(*w, PP_FONTNAMESIZE) : nullptr;
  if (p == nullptr) return {};
  std::string value(p->value.c_str());  // the parameter is a C string
  size_t dot = value.find('.');
  if (dot == std::string::npos || dot == 0) return {};
  int points = 0;
  for (size_t i = 0; i < dot; ++i) {
    // Testing the limit before multiplying keeps points at 10009 or less, so it cannot overflow.
    if (value[i] < '0' || value[i] > '9' || points > 1000) return {};
    points = points * 10 + (value[i] - '0');
  }
  return FontRequest{points, value.substr(dot + 1)};
}

std::vector<BYTE> iconBytes(HWND frame) {
  const Window* w = window(frame);
  return w ? resourceBytes(RT_POINTER, w->iconId) : std::vector<BYTE>{};
}

std::vector<BYTE> bitmapBytes(HWND bitmapStatic) {
  const Window* w = window(bitmapStatic);
  return w && w->bitmapFound ? resourceBytes(RT_BITMAP, w->bitmapId) : std::vector<BYTE>{};
}

ULONG systemIconOf(HWND hwnd) {
  const Window* w = window(hwnd);
  if (w == nullptr || w->kind != WindowKind::Static || (w->style & 0x000F) != SS_SYSICON) return 0;
  // Accepts "#" and one to five digits, so "#12" gives 12 and the largest id is 99999.
  if (w->text.size() < 2 || w->text.size() > 6 || w->text[0] != '#') return 0;
  ULONG id = 0;
  for (size_t i = 1; i < w->text.size(); ++i) {
    if (w->text[i] < '0' || w->text[i] > '9') return 0;
    id = id * 10 + static_cast<ULONG>(w->text[i] - '0');
  }
  return id;
}

}  // namespace platform::view
