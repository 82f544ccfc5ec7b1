// The headless backend and its test driver.
#include "platform/headless/headless_driver.h"

#include <algorithm>
#include <deque>

#include "platform/modal_log.h"
#include "platform/window_core.h"
#include "platform/window_input.h"

namespace platform {

namespace {

class HeadlessBackend final : public WindowBackend {
 public:
  LONG screenWidth() override { return width; }
  LONG screenHeight() override { return height; }
  WindowMetrics metrics() override { return WindowMetrics{8, 16, 20, 20, 1, 3, 4}; }
  uint64_t now() override { return clock; }

  bool waitForInput(uint64_t) override {
    if (script.empty()) return false;
    // An action that is not ready yet waits for another loop: this one has
    // no input left.
    if (script.front().ready && !script.front().ready()) return false;
    headless::Action action = std::move(script.front().action);
    script.pop_front();
    ++actionDepth;
    action();
    --actionDepth;
    return true;
  }

  void beep(ULONG frequency, ULONG duration) override { beeps.push_back({frequency, duration}); }

  void reset() {
    width = 1024;
    height = 768;
    clock = 0;
    script.clear();
    beeps.clear();
  }

  LONG width = 1024;
  LONG height = 768;
  uint64_t clock = 0;
  struct Step {
    std::function<bool()> ready;
    headless::Action action;
  };
  std::deque<Step> script;
  std::vector<headless::Beep> beeps;
  int actionDepth = 0;
};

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

constexpr KeyInfo kKeys[] = {
    {VK_NEWLINE, 0x1C, 0x0D}, {VK_ENTER, 0x5A, 0x0D},     {VK_ESC, 0x01, 0x1B},  {VK_TAB, 0x0F, 0x09},
    {VK_BACKTAB, 0x0F, 0},    {VK_BACKSPACE, 0x0E, 0x08}, {VK_SPACE, 0x39, ' '}, {VK_UP, 0x48, 0},
    {VK_DOWN, 0x50, 0},       {VK_LEFT, 0x4B, 0},         {VK_RIGHT, 0x4D, 0},   {VK_HOME, 0x47, 0},
    {VK_END, 0x4F, 0},        {VK_DELETE, 0x53, 0},       {VK_INSERT, 0x52, 0},  {VK_PAGEUP, 0x49, 0},
    {VK_PAGEDOWN, 0x51, 0},   {VK_F1, 0x3B, 0},           {VK_F10, 0x44, 0},     {VK_F12, 0x58, 0},
};

Window* innermostModalWindow() {
  auto& modals = coreState().modals;
  for (auto it = modals.rbegin(); it != modals.rend(); ++it)
    if (!(*it)->dismissed)
      if (Window* w = findWindow((*it)->window)) return w;
  return nullptr;
}

Modal* innermostModal(platform::core::ModalKind kind) {
  auto& modals = coreState().modals;
  for (auto it = modals.rbegin(); it != modals.rend(); ++it)
    if (!(*it)->dismissed && findWindow((*it)->window)) return (*it)->kind == kind ? *it : nullptr;
  return nullptr;
}

Window* menuOf(HWND frame) {
  if (frame == 0) {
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
  if (next <= target) {
    b.clock = std::max(b.clock, next);
    b.script.push_front({nullptr, [target] { stepClockWithin(target); }});
    return;
  }
  b.clock = std::max(b.clock, target);
}

}  // namespace

void reset() {
  resetWindowSystem();
  backend().reset();
  forgetShownMessageBoxes();
  forgetShownFileDialogs();
  forgetFileDialogAnswers();
  setProgramResourceModule(nullptr);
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
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12 && info.scan == 0)
    info.scan = static_cast<UCHAR>(0x3B + (virtualKey - VK_F1));
  USHORT f = static_cast<USHORT>(flags | KC_VIRTUALKEY | KC_SCANCODE);
  USHORT ch = info.ch;
  if (ch && !(flags & KC_KEYUP)) f |= KC_CHAR;
  if (flags & KC_KEYUP) ch = 0;
  inputKey(f, repeat, info.scan, ch, virtualKey);
}

void pressChar(char character, USHORT flags) {
  USHORT f = static_cast<USHORT>(flags | KC_SCANCODE);
  if (!(flags & KC_KEYUP)) f |= KC_CHAR;
  inputKey(f, 1, 0, static_cast<UCHAR>(character), 0);
}

void typeText(std::string_view text) {
  for (char c : text) {
    if (c == ' ')
      pressKey(VK_SPACE);
    else
      pressChar(c);
  }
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
  Window* d = findWindow(m->window);
  for (HWND child : d->children) {
    Window* w = findWindow(child);
    if (w && w->kind == WindowKind::EntryField) {
      WinSetWindowText(child, std::string(fullName).c_str());
      break;
    }
  }
  inputClick(WinWindowFromID(m->window, DID_OK));
  return true;
}

bool cancelFileDialog() {
  Modal* m = innermostModal(platform::core::ModalKind::FileDialog);
  if (m == nullptr) return false;
  inputClick(WinWindowFromID(m->window, DID_CANCEL));
  return true;
}

void setScreenSize(LONG cx, LONG cy) {
  backend().width = cx;
  backend().height = cy;
}

void advanceClock(uint64_t ms) {
  HeadlessBackend& b = backend();
  uint64_t target = b.clock + ms;
  if (b.actionDepth > 0) {
    stepClockWithin(target);
    return;
  }
  for (;;) {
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
  return item ? item->attribute : 0;
}

std::optional<OpenModal> openModal() {
  auto& modals = coreState().modals;
  for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
    Modal* m = *it;
    Window* w = findWindow(m->window);
    if (m->dismissed || w == nullptr) continue;
    ModalKind kind = m->kind == platform::core::ModalKind::Dialog       ? ModalKind::Dialog
                     : m->kind == platform::core::ModalKind::MessageBox ? ModalKind::MessageBox
                                                                        : ModalKind::FileDialog;
    return OpenModal{kind, m->window, m->resourceId, w->text};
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
  Window* m = innermostModalWindow();
  return m ? WinWindowFromID(m->handle, id) : 0;
}

bool isChecked(USHORT id) {
  Window* w = findWindow(dialogItem(id));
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
  return backend().beeps;
}

}  // namespace headless
}  // namespace platform
