// The headless backend and its test driver.
#include "platform/backends/headless/headless_driver.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/backends/headless/headless_file_dialog.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/backends/headless/startup_record.h"
#include "platform/window/window_core.h"
#include "platform/window/window_input.h"
#include "platform/window/window_view.h"

namespace platform {

namespace {

// Records a message box the first time it shows (a file dialog is recorded
// as its own window shows).
void recordShown(const core::Modal& m) {
  core::Window* w = core::findWindow(m.window);
  if (w == nullptr) return;
  if (m.kind == core::ModalKind::MessageBox) {
    ShownMessageBox box;
    // Parent and owner are recorded as the caller asked for them, read from the modal's own
    // record; the text is read from the box's text control, and the caption from the box window
    // itself.
    box.parent = m.requestedParent;
    box.owner = m.requestedOwner;
    box.text = headless::windowText(WinWindowFromID(m.window, core::kMessageBoxTextId));
    box.caption = w->text;
    box.id = w->id;
    box.style = m.style;
    recordMessageBox(box);
  }
}

// The user who is left when the script has nothing for this loop: closes
// the innermost open modal window as a user would, once (Escape for a
// dialog, the default button of a message box, the queued answer or Cancel
// for a file dialog); a dialog that will not close is ended as cancelled.
// false when no modal window is open.
bool closeAsIdleUser(std::map<HWND, int>& attempts) {
  auto& modals = core::coreState().modals;
  if (modals.empty()) return false;
  core::Modal& m = *modals.back();
  // Only the last entry is considered. If it is already dismissed or its window is gone, the
  // answer is false, and no modal window further out is closed in its place.
  if (m.dismissed || core::findWindow(m.window) == nullptr) return false;
  // Counted per window handle across idle moments. The first time a dialog meets an idle loop it
  // gets an Escape key; if it is still open at the next one, tries is 2 and it is ended with
  // DID_CANCEL, so a dialog that refuses Escape cannot keep the run going for good.
  int tries = ++attempts[m.window];
  switch (m.kind) {
    case core::ModalKind::Dialog: {
      if (tries > 1) {
        core::dismissModal(m.window, DID_CANCEL);
        break;
      }
      // The key goes to the focused control as a real one would. When nothing has the focus, or
      // the focus lies in another top-level window, the dialog itself receives it.
      HWND target = core::coreState().focus;
      if (target == 0 || core::topLevelOf(target) != m.window) target = m.window;
      // The first parameter packs the flags into the low word, a repeat count of 1 above them and
      // scan code 0x01 in the top byte; the second holds the character 0x1B and the virtual key.
      // These are the same codes that kKeys gives for Escape.
      core::postMessage(target, WM_CHAR,
                        MPFROMLONG(KC_VIRTUALKEY | KC_CHAR | KC_SCANCODE | (1u << 16) | (0x01u << 24)),
                        MPFROM2SHORT(0x1B, VK_ESC));
      break;
    }
    case core::ModalKind::MessageBox: {
      // Stays the answer when no button has BS_DEFAULT. The loop does not stop at a match, so with
      // several default buttons the last child wins.
      ULONG answer = MBID_ERROR;
      core::Window* w = core::findWindow(m.window);
      for (HWND child : w->children)
        if (core::Window* cw = core::findWindow(child);
            cw && cw->kind == core::WindowKind::Button && (cw->style & BS_DEFAULT))
          answer = cw->id;
      core::dismissModal(m.window, answer);
      break;
    }
    case core::ModalKind::FileDialog: {
      FileDialogAnswer answer = takeFileDialogAnswer();
      // Three outcomes: a dialog that did not run ends with DID_ERROR, an accepted name that could
      // be stored ends with DID_OK, and a refusal or a name that storeFullFile turns down ends
      // with DID_CANCEL.
      if (!answer.ran) {
        core::dismissModal(m.window, DID_ERROR);
      } else if (answer.ok && core::storeFullFile(m.fileDialog, answer.fullFile)) {
        core::dismissModal(m.window, DID_OK);
      } else {
        core::dismissModal(m.window, DID_CANCEL);
      }
      break;
    }
  }
  return true;
}

// Stands in for screen, clock, clipboard and user. Its state is plain fields, which the functions
// in the headless namespace read and write directly, and waitForInput runs the next scripted step
// where a real backend would wait for events.
class HeadlessBackend final : public WindowBackend {
 public:
  LONG placementMonitorWidth() override { return width; }
  LONG placementMonitorHeight() override { return height; }
  WindowMetrics metrics() override { return WindowMetrics{8, 16, 20, 20, 1, 3, 4}; }
  uint64_t now() override { return clock; }

  // Returns true after a scripted action has run or a modal window has been acted on, and false
  // when no input will come. The deadline is only passed to the recorder: waiting does not move
  // the clock, so a timer never falls due just because a loop waits.
  bool waitForInput(uint64_t deadline) override {
    if (recorder) recorder->waitForInput(deadline);
    headless::showFileDialogsDue();
    // An action that is not ready yet waits for another loop: this one has
    // no input left, and an open modal window is closed by the idle user;
    // but not from a loop that a scripted action runs itself (runUntilIdle),
    // as the action is not done with the window yet.
    if (script.empty() || (script.front().ready && !script.front().ready()))
      return actionDepth == 0 && closeAsIdleUser(closeAttempts);
    // Taken out of the script before it runs, because the action may change the script itself: it
    // can schedule more, run a nested loop that takes further steps, or put a clock step at the
    // front.
    headless::Action action = std::move(script.front().action);
    script.pop_front();
    ++actionDepth;
    action();
    --actionDepth;
    return true;
  }

  void beep(ULONG frequency, ULONG duration) override {
    beeps.push_back({frequency, duration});
    if (recorder) recorder->beep(frequency, duration);
  }

  void windowCreated(HWND hwnd) override {
    if (recorder) recorder->windowCreated(hwnd);
  }
  void windowDestroyed(HWND hwnd) override {
    if (recorder) recorder->windowDestroyed(hwnd);
  }
  void windowChanged(HWND hwnd, WindowChange what) override {
    // Each modal window is handled only the first time it is seen visible; hiding and showing it
    // again adds no second record. The handle is remembered for every kind of modal, though
    // recordShown writes down message boxes alone.
    if (what == WindowChange::Visibility && recordedModals.count(hwnd) == 0 &&
        platform::view::isVisible(hwnd))
      if (core::Modal* m = core::modalOf(hwnd)) {
        recordedModals.insert(hwnd);
        recordShown(*m);
      }
    if (recorder) recorder->windowChanged(hwnd, what);
  }
  void focusChanged(HWND hwnd) override {
    if (recorder) recorder->focusChanged(hwnd);
  }
  void activeChanged(HWND hwnd) override {
    if (recorder) recorder->activeChanged(hwnd);
  }
  bool windowInvalidated(HWND hwnd, const RECTL& rect) override {
    if (recorder) recorder->windowInvalidated(hwnd, rect);
    return false;
  }
  void fillRect(HWND hwnd, const RECTL& rect, RgbColor color) override {
    if (recorder) recorder->fillRect(hwnd, rect, color);
  }
  void setClipboardText(bool primary, std::string_view utf8) override {
    clipboard[primary ? 1 : 0] = std::string(utf8);
    if (recorder) recorder->setClipboardText(primary, utf8);
  }
  // The recorder hears of the request first, then the text is handed over within this same call,
  // so there is no pending paste to keep track of.
  void requestPaste(HWND hwnd, bool primary) override {
    if (recorder) recorder->requestPaste(hwnd, primary);
    inputPaste(hwnd, clipboard[primary ? 1 : 0]);
  }
  // A recorder that shows the dialog itself answers it; else the backend's
  // own dialog does.
  bool showFileDialog(HWND dialog, const FileDialogRequest& request) override {
    if (recorder && recorder->showFileDialog(dialog, request)) return true;
    return headless::showOwnFileDialog(dialog, request);
  }
  // Both are told, whichever of them showed the dialog, as no note is kept of which one it was.
  void closeFileDialog(HWND dialog) override {
    headless::closeOwnFileDialog(dialog);
    if (recorder) recorder->closeFileDialog(dialog);
  }
  void showHelpPanel(HWND instance, HWND owner, const char* windowTitle, USHORT panelId, const char* title,
                     const char* text) override {
    if (recorder) recorder->showHelpPanel(instance, owner, windowTitle, panelId, title, text);
  }
  void closeHelpViewer(HWND instance) override {
    if (recorder) recorder->closeHelpViewer(instance);
  }

  // actionDepth is left alone: a reset made from inside an action still returns to waitForInput,
  // which counts the depth down again.
  void reset() {
    width = 1024;
    height = 768;
    clock = 0;
    script.clear();
    beeps.clear();
    closeAttempts.clear();
    recordedModals.clear();
    headless::forgetOwnFileDialogs();
    clipboard[0].clear();
    clipboard[1].clear();
  }

  LONG width = 1024;
  LONG height = 768;
  uint64_t clock = 0;
  // An empty ready means the step is due at once, so it must be tested for emptiness before it is
  // called. Steps run strictly in order: one that is not ready at the front holds back those
  // behind it.
  struct Step {
    std::function<bool()> ready;
    headless::Action action;
  };
  std::deque<Step> script;
  std::vector<headless::Beep> beeps;
  // Above zero while scripted actions run, and more than one when an action's own runUntilIdle
  // starts another. waitForInput then leaves open modal windows alone, and advanceClock moves in
  // steps instead of looping.
  int actionDepth = 0;
  std::map<HWND, int> closeAttempts;
  std::set<HWND> recordedModals;
  std::string clipboard[2];  // the clipboard and the primary selection
  WindowBackend* recorder = nullptr;
};

// One instance, made at first use, shared by the core through windowBackend() and by the test
// functions below.
HeadlessBackend& backend() {
  static HeadlessBackend b;
  return b;
}

}  // namespace

WindowBackend& windowBackend() {
  return backend();
}

namespace headless {

using namespace platform::core;

namespace {

struct KeyInfo {
  USHORT vk;
  UCHAR scan;
  USHORT ch;
};

// A ch of 0 marks a key that gives no character. VK_BACKTAB shares Tab's scan code but has none.
// F12 has to be listed, since its code does not follow from F1's by counting up as pressKey does.
constexpr KeyInfo kKeys[] = {
    {VK_NEWLINE, 0x1C, 0x0D}, {VK_ENTER, 0x5A, 0x0D},     {VK_ESC, 0x01, 0x1B},  {VK_TAB, 0x0F, 0x09},
    {VK_BACKTAB, 0x0F, 0},    {VK_BACKSPACE, 0x0E, 0x08}, {VK_SPACE, 0x39, ' '}, {VK_UP, 0x48, 0},
    {VK_DOWN, 0x50, 0},       {VK_LEFT, 0x4B, 0},         {VK_RIGHT, 0x4D, 0},   {VK_HOME, 0x47, 0},
    {VK_END, 0x4F, 0},        {VK_DELETE, 0x53, 0},       {VK_INSERT, 0x52, 0},  {VK_PAGEUP, 0x49, 0},
    {VK_PAGEDOWN, 0x51, 0},   {VK_F1, 0x3B, 0},           {VK_F10, 0x44, 0},     {VK_F12, 0x58, 0},
};

// Searched from the newest entry back, passing over those already dismissed or without a window,
// which can still be in the list while their loops unwind.
Window* innermostModalWindow() {
  auto& modals = coreState().modals;
  for (auto it = modals.rbegin(); it != modals.rend(); ++it)
    if (!(*it)->dismissed)
      if (Window* w = findWindow((*it)->window)) return w;
  return nullptr;
}

// Looks no further than the innermost open modal: if that one is of another kind the result is
// nullptr. With a message box open over a file dialog, answerFileDialog therefore returns false
// until the box is gone.
Modal* innermostModal(platform::core::ModalKind kind) {
  auto& modals = coreState().modals;
  for (auto it = modals.rbegin(); it != modals.rend(); ++it)
    if (!(*it)->dismissed && findWindow((*it)->window)) return (*it)->kind == kind ? *it : nullptr;
  return nullptr;
}

Window* menuOf(HWND frame) {
  if (frame == 0) {
    // A visible window with a menu is preferred; only when there is none does the second pass
    // accept a hidden one.
    for (HWND top : coreState().desktop.children) {
      Window* w = findWindow(top);
      if (w && w->menu && isWindowVisible(*w)) return findWindow(w->menu);
    }
    for (HWND top : coreState().desktop.children) {
      Window* w = findWindow(top);
      if (w && w->menu) return findWindow(w->menu);
    }
    return nullptr;
  }
  Window* w = findWindow(frame);
  return w ? findWindow(w->menu) : nullptr;
}

// One step of a clock advance made from inside a loop: to the next tick (or
// the target), then the loop delivers that tick before the next step runs.
void stepClockWithin(uint64_t target) {
  HeadlessBackend& b = backend();
  uint64_t next = UINT64_MAX;
  for (const Timer& t : coreState().timers) next = std::min(next, t.due);
  // With a 30 ms timer and a target of 100, successive steps set the clock to 30, 60, 90 and then
  // 100. Each tick must be delivered, and the timer's due time moved on, before the next step
  // looks, or the same tick would be found again.
  if (next <= target) {
    // A timer already overdue must not turn the clock back.
    b.clock = std::max(b.clock, next);
    // Put at the front, so that the rest of the advance comes before any other scripted action.
    b.script.push_front({nullptr, [target] { stepClockWithin(target); }});
    return;
  }
  b.clock = std::max(b.clock, target);
}

}  // namespace

void reset() {
  // The window system goes first, so that whatever its teardown leaves in the backend's fields is
  // cleared after it.
  resetWindowSystem();
  backend().reset();
  forgetShownMessageBoxes();
  forgetShownFileDialogs();
  forgetFileDialogAnswers();
  setProgramResourceModule(nullptr);
  resetStartupRecord();
}

void setRecorder(WindowBackend* recorder) {
  backend().recorder = recorder;
}

void schedule(Action action) {
  backend().script.push_back({nullptr, std::move(action)});
}

void scheduleWhen(std::function<bool()> ready, Action action) {
  backend().script.push_back({std::move(ready), std::move(action)});
}

void scheduleOutsideModals(Action action) {
  scheduleWhen([] { return openModalCount() == 0; }, std::move(action));
}

void scheduleInModal(ULONG resourceId, Action action) {
  // The condition is asked anew each time a loop goes idle with this step at the front of the
  // script.
  scheduleWhen(
      [resourceId] {
        auto open = openModal();
        return open && open->resourceId == resourceId;
      },
      std::move(action));
}
size_t scriptLength() {
  return backend().script.size();
}

void pressKey(USHORT virtualKey, USHORT flags, UCHAR repeat) {
  KeyInfo info{virtualKey, 0, 0};
  for (const KeyInfo& k : kKeys)
    if (k.vk == virtualKey) info = k;
  // Function keys missing from the table count up from F1: F2 gives 0x3B + 1 = 0x3C.
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12 && info.scan == 0)
    info.scan = static_cast<UCHAR>(0x3B + (virtualKey - VK_F1));
  USHORT f = static_cast<USHORT>(flags | KC_VIRTUALKEY | KC_SCANCODE);
  USHORT ch = info.ch;
  // A press carries KC_CHAR only if the key has a character; a release carries neither the flag
  // nor the character. Space down thus gives ' ' with KC_CHAR, while an arrow key never has it.
  if (ch && !(flags & KC_KEYUP)) f |= KC_CHAR;
  if (flags & KC_KEYUP) ch = 0;
  inputKey(f, repeat, info.scan, ch, virtualKey);
}

void pressChar(char character, USHORT flags) {
  USHORT f = static_cast<USHORT>(flags | KC_SCANCODE);
  if (!(flags & KC_KEYUP)) f |= KC_CHAR;
  // The cast through UCHAR keeps a character of 0x80 or more from being sign-extended into the
  // upper byte.
  inputKey(f, 1, 0, static_cast<UCHAR>(character), 0);
}

void typeText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    // A whole run of such bytes goes in one call, so a UTF-8 sequence is never split. "aé b"
    // becomes the key a, the text é, VK_SPACE and the key b. A line end in the text is sent as a
    // plain character, not as Enter.
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Beyond ASCII the desktop gives text, as an input method does.
      size_t end = i;
      while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
      inputText(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == ' ')
      pressKey(VK_SPACE);
    else
      pressChar(c);
    ++i;
  }
}

void typeUtf8(std::string_view text) {
  inputText(text);
}

void mouseButton(HWND hwnd, int button, bool down, LONG x, LONG y, int clicks) {
  inputMouseButton(hwnd, button, down, x, y, clicks);
}

void mouseMove(HWND hwnd, LONG x, LONG y) {
  inputMouseMove(hwnd, x, y);
}

void spinArrow(HWND spinButton, bool up, bool pressed) {
  inputSpinArrow(spinButton, up, pressed);
}

void setClipboard(std::string_view text, bool primary) {
  // Goes through the backend's method rather than its field, so a recorder hears of it too.
  backend().setClipboardText(primary, text);
}

std::string clipboardText(bool primary) {
  return backend().clipboard[primary ? 1 : 0];
}

void click(HWND hwnd) {
  inputClick(hwnd);
}

bool clickDialogItem(USHORT id) {
  Window* m = innermostModalWindow();
  if (m == nullptr) return false;
  HWND item = WinWindowFromID(m->handle, id);
  if (item == 0) return false;
  inputClick(item);
  return true;
}

bool chooseMenuItem(USHORT id, HWND frame) {
  Window* menu = menuOf(frame);
  if (menu == nullptr) return false;
  // The menu's parent is used because frame may be 0. A true result says only that a menu bar was
  // found; the id is not checked here.
  inputMenuChoice(menu->parent, id);
  return true;
}

bool highlightMenuItem(USHORT id, HWND frame) {
  Window* menu = menuOf(frame);
  if (menu == nullptr) return false;
  inputMenuHighlight(menu->parent, id);
  return true;
}

void closeWindow(HWND topLevel) {
  inputCloseRequest(topLevel);
}

bool answerMessageBox(ULONG buttonId) {
  Modal* m = innermostModal(platform::core::ModalKind::MessageBox);
  if (m == nullptr) return false;
  HWND button = WinWindowFromID(m->window, buttonId);
  if (button == 0) return false;
  inputClick(button);
  return true;
}

bool answerFileDialog(std::string_view fullName) {
  Modal* m = innermostModal(platform::core::ModalKind::FileDialog);
  if (m == nullptr) return false;
  // The modal's own window is the core's record. The window with the entry field and buttons is
  // the backend's, and there is none when a recorder showed the dialog itself.
  const HWND dialog = ownFileDialogOf(m->window);
  Window* d = findWindow(dialog);
  if (d == nullptr) return false;
  for (HWND child : d->children) {
    Window* w = findWindow(child);
    if (w && w->kind == WindowKind::EntryField) {
      // The name goes into the first entry field among the children. The copy gives it the
      // terminating zero that a string_view need not have.
      WinSetWindowText(child, std::string(fullName).c_str());
      break;
    }
  }
  inputClick(WinWindowFromID(dialog, DID_OK));
  return true;
}

bool cancelFileDialog() {
  Modal* m = innermostModal(platform::core::ModalKind::FileDialog);
  if (m == nullptr) return false;
  const HWND dialog = ownFileDialogOf(m->window);
  if (dialog == 0) return false;
  inputClick(WinWindowFromID(dialog, DID_CANCEL));
  return true;
}

void setScreenSize(LONG cx, LONG cy) {
  backend().width = cx;
  backend().height = cy;
}

void advanceClock(uint64_t ms) {
  HeadlessBackend& b = backend();
  uint64_t target = b.clock + ms;
  // Inside an action only the first step is made here; the loop makes the others after the action
  // returns. Advancing from 0 by 100 with a timer due at 30, clock() reads 30 straight afterwards.
  if (b.actionDepth > 0) {
    stepClockWithin(target);
    return;
  }
  for (;;) {
    // Delivery comes before each look at the timers, as handling a message may start, stop or
    // re-arm them. Without timers next stays UINT64_MAX and the loop ends.
    runUntilIdle();
    uint64_t next = UINT64_MAX;
    for (const Timer& t : coreState().timers) next = std::min(next, t.due);
    if (next > target) break;
    b.clock = std::max(b.clock, next);
  }
  b.clock = target;
}

uint64_t clock() {
  return backend().clock;
}

bool runUntilIdle() {
  bool quit = false;
  QMSG q;
  while (nextMessage(q)) {
    // The quit is noted, not dispatched, and what is queued behind it is still delivered.
    if (q.msg == WM_QUIT) {
      quit = true;
      continue;
    }
    dispatchMessage(q);
  }
  return quit;
}

std::string windowText(HWND hwnd) {
  Window* w = findWindow(hwnd);
  return w ? w->text : std::string();
}

std::string menuItemText(USHORT id, HWND frame) {
  Window* menu = menuOf(frame);
  if (menu == nullptr) return {};
  MenuItem* item = findMenuItem(menu->menuItems, id, false);
  return item ? item->text : std::string();
}

USHORT menuItemAttribute(USHORT id, HWND frame) {
  Window* menu = menuOf(frame);
  if (menu == nullptr) return 0;
  MenuItem* item = findMenuItem(menu->menuItems, id, false);
  // 0 stands both for an item without attributes and for a missing item or menu.
  return item ? item->attribute : 0;
}

std::optional<OpenModal> openModal() {
  auto& modals = coreState().modals;
  for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
    Modal* m = *it;
    Window* w = findWindow(m->window);
    if (m->dismissed || w == nullptr) continue;
    // A file dialog is seen as the backend's own window, not the core's record.
    if (m->kind == platform::core::ModalKind::FileDialog)
      if (Window* own = findWindow(ownFileDialogOf(m->window))) w = own;
    // Plain ModalKind is this namespace's public enum, which hides the core's of the same name,
    // hence the full names. Any core kind other than the two tested is reported as a file dialog.
    ModalKind kind = m->kind == platform::core::ModalKind::Dialog       ? ModalKind::Dialog
                     : m->kind == platform::core::ModalKind::MessageBox ? ModalKind::MessageBox
                                                                        : ModalKind::FileDialog;
    return OpenModal{kind, w->handle, m->resourceId, w->text};
  }
  return std::nullopt;
}

size_t openModalCount() {
  size_t n = 0;
  for (Modal* m : coreState().modals)
    if (!m->dismissed && findWindow(m->window)) ++n;
  return n;
}

HWND dialogItem(USHORT id) {
  // For a file dialog this is the core's record, not the backend's window that openModal reports.
  Window* m = innermostModalWindow();
  return m ? WinWindowFromID(m->handle, id) : 0;
}

bool isChecked(USHORT id) {
  Window* w = findWindow(dialogItem(id));
  // Any state but 0 counts as checked.
  return w && w->checked != 0;
}

std::string itemText(USHORT id) {
  return windowText(dialogItem(id));
}

LONG spinValue(USHORT id) {
  Window* w = findWindow(dialogItem(id));
  if (w == nullptr) return 0;
  LONG shown = w->spinValue;
  // What the user sees is the text; the value it last took stands in while
  // the text is not a number.
  bool digits = !w->text.empty() && w->text.size() <= 10 &&
                std::all_of(w->text.begin() + (w->text[0] == '-'), w->text.end(),
                            [](char c) { return c >= '0' && c <= '9'; }) &&
                w->text != "-";
  // The limit of 10 characters keeps stoll within range. "-12" gives -12, while "", "-" and "12a"
  // leave the control's stored value.
  if (digits) shown = static_cast<LONG>(std::stoll(w->text));
  return shown;
}

std::vector<HWND> zOrder() {
  std::vector<HWND> order;
  for (HWND top : coreState().desktop.children)
    if (Window* w = findWindow(top); w && isWindowVisible(*w)) order.push_back(top);
  return order;
}

HWND focusWindow() {
  return coreState().focus;
}
HWND activeWindow() {
  return coreState().active;
}

const std::vector<Beep>& beeps() {
  // A reference to the live list: later beeps show up in it, and reset() empties it.
  return backend().beeps;
}

}  // namespace headless
}  // namespace platform
