// A backend for the tests that records every call the window core makes of
// its backend, with what the window's record said at that moment.  It is put
// beside the headless backend (platform::headless::setRecorder), which still
// keeps the clock and runs the script.
#pragma once

#include <string>
#include <vector>

#include "platform/backends/headless/headless_driver.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_view.h"

namespace window_test {

enum class Call {
  Created,
  Destroyed,
  Changed,
  Focus,
  Active,
  Invalidated,
  Fill,
  FileDialog,
  CloseFileDialog,
  HelpPanel,
  CloseHelp,
};

struct Recorded {
  Call call;
  HWND hwnd = 0;
  platform::WindowChange change{};
  // The window's record when the call came (for calls about a window).
  HWND parent = 0;
  HWND owner = 0;
  bool isDialog = false;
  bool ownVisible = false;  // the window's own WS_VISIBLE
  bool shown = false;       // visible with all its parents
  USHORT id = 0;
  RECTL rect{};
  platform::RgbColor color = 0;
  // File dialogs and help panels.
  platform::FileDialogRequest request{};
  HWND owner2 = 0;  // a help panel's owner frame
  USHORT panel = 0;
};

class RecordingBackend final : public platform::WindowBackend {
 public:
  RecordingBackend() { platform::headless::setRecorder(this); }
  ~RecordingBackend() override { platform::headless::setRecorder(nullptr); }

  // The headless backend's sizes and clock stand; these are never asked.
  LONG placementMonitorWidth() override { return 0; }
  LONG placementMonitorHeight() override { return 0; }
  platform::WindowMetrics metrics() override { return {}; }
  uint64_t now() override { return 0; }
  bool waitForInput(uint64_t) override { return true; }
  void beep(ULONG, ULONG) override {}

  void windowCreated(HWND hwnd) override { add(Call::Created, hwnd); }
  void windowDestroyed(HWND hwnd) override { add(Call::Destroyed, hwnd); }
  void windowChanged(HWND hwnd, platform::WindowChange what) override {
    add(Call::Changed, hwnd).change = what;
  }
  void focusChanged(HWND hwnd) override { add(Call::Focus, hwnd); }
  void activeChanged(HWND hwnd) override { add(Call::Active, hwnd); }
  bool windowInvalidated(HWND hwnd, const RECTL& rect) override {
    add(Call::Invalidated, hwnd).rect = rect;
    return false;
  }
  void fillRect(HWND hwnd, const RECTL& rect, platform::RgbColor color) override {
    Recorded& r = add(Call::Fill, hwnd);
    r.rect = rect;
    r.color = color;
  }
  bool showFileDialog(HWND dialog, const platform::FileDialogRequest& request) override {
    add(Call::FileDialog, dialog).request = request;
    return showsFileDialogs;
  }
  void closeFileDialog(HWND dialog) override { add(Call::CloseFileDialog, dialog); }
  void showHelpPanel(HWND instance, HWND owner, const char*, USHORT panelId, const char*,
                     const char*) override {
    Recorded& r = add(Call::HelpPanel, instance);
    r.owner2 = owner;
    r.panel = panelId;
  }
  void closeHelpViewer(HWND instance) override { add(Call::CloseHelp, instance); }

  // The calls of one kind (and window, 0: any), in order.
  std::vector<Recorded> of(Call call, HWND hwnd = 0) const {
    std::vector<Recorded> out;
    for (const Recorded& r : calls)
      if (r.call == call && (hwnd == 0 || r.hwnd == hwnd)) out.push_back(r);
    return out;
  }
  std::vector<Recorded> changes(platform::WindowChange what, HWND hwnd = 0) const {
    std::vector<Recorded> out;
    for (const Recorded& r : of(Call::Changed, hwnd))
      if (r.change == what) out.push_back(r);
    return out;
  }

  std::vector<Recorded> calls;
  bool showsFileDialogs = false;  // true: file dialogs are this backend's own

 private:
  Recorded& add(Call call, HWND hwnd) {
    Recorded r;
    r.call = call;
    r.hwnd = hwnd;
    if (const platform::core::Window* w = platform::view::window(hwnd)) {
      r.parent = w->parent;
      r.owner = w->owner;
      r.isDialog = w->isDialog;
      r.ownVisible = (w->style & WS_VISIBLE) != 0;
      r.shown = platform::view::isVisible(hwnd);
      r.id = w->id;
    }
    calls.push_back(r);
    return calls.back();
  }
};

}  // namespace window_test
