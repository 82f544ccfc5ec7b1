// The desktop backend on FLTK 1.3 and X11: the window core's one backend
// object.  Its members live in the files of their concern (listed in
// fltk_internal.h); the file dialog and the help viewer, which FLTK's own
// widgets show, are handed on to fltk_dialogs.cpp here.
#include <cstdlib>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/window_core.h"

namespace platform::fltk {

namespace {

// Every toolkit window reads the core's records while it goes (a window
// hidden moves the toolkit's focus, and the window given it looks its record
// up).  The core is a function's static, destroyed at exit in the reverse
// order of construction, while our top-levels, pull-downs and dialogs are
// the files' globals, made before it and so destroyed after it: a program
// that ends with one of them still open (exit from inside a toolkit call, a
// fatal error's exit with a box open) would have them read freed records.
// So they go first, from an exit handler registered once the core exists,
// which runs before the core's destructor.  An orderly end has destroyed
// them already through the core, and this finds nothing left.
void destroyToolkitWindows() {
  closeToolkitDialogs();
  gPullDowns.clear();
  gTops.clear();
  gIcons.clear();
}

}  // namespace

void destroyToolkitWindowsAtExit() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  (void)core::coreState();                   // made now if it was not yet, so that it goes after
  (void)std::atexit(destroyToolkitWindows);  // the C library takes at least 32: it cannot fail here
}

bool FltkBackend::showFileDialog(HWND dialog, const FileDialogRequest& request) {
  return showFileChooser(dialog, request);
}
void FltkBackend::closeFileDialog(HWND dialog) {
  closeFileChooser(dialog);
}

void FltkBackend::showHelpPanel(HWND helpInstance, HWND owner, const char* windowTitle, USHORT panelId,
                                const char* title, const char* text) {
  showHelp(helpInstance, owner, windowTitle, panelId, title, text);
}
void FltkBackend::closeHelpViewer(HWND helpInstance) {
  closeHelp(helpInstance);
}

}  // namespace platform::fltk

namespace platform {

WindowBackend& windowBackend() {
  static fltk::FltkBackend backend;
  return backend;
}

}  // namespace platform
