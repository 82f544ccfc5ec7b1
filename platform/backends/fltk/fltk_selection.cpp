// The clipboard and the primary selection: text the core copies is offered
// to other programs, and a paste the core asks for comes back as text.
#include <FL/Fl.H>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

HWND gPasteTarget = 0;

}  // namespace

void FltkBackend::setClipboardText(bool primary, std::string_view utf8) {
  Fl::copy(utf8.data(), int(utf8.size()), primary ? 0 : 1);
}

void FltkBackend::requestPaste(HWND hwnd, bool primary) {
  const core::Window* t = topRecord(hwnd);
  TopWindow* top = t ? topWindowOf(t->handle) : nullptr;
  if (top == nullptr) return;
  gPasteTarget = hwnd;
  Fl::paste(*top, primary ? 0 : 1);
}

void deliverPaste() {
  if (gPasteTarget == 0) return;
  HWND target = gPasteTarget;
  gPasteTarget = 0;
  inputPaste(target, std::string_view(Fl::event_text(), size_t(Fl::event_length())));
}

void forgetPasteTarget(HWND hwnd) {
  if (gPasteTarget == hwnd) gPasteTarget = 0;
}

}  // namespace platform::fltk
