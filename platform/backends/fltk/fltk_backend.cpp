// The desktop backend on FLTK 1.3 and X11: the window core's one backend
// object.  Its members live in the files of their concern (listed in
// fltk_internal.h); the file dialog and the help viewer, which FLTK's own
// widgets show, are handed on to fltk_dialogs.cpp here.
#include "platform/backends/fltk/fltk_internal.h"

namespace platform::fltk {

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
