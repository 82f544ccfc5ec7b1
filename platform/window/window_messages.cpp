// Messages: sending, posting, the queue a loop takes them from, and the
// default window procedure.
#include <algorithm>
#include <vector>

#include "platform/window/help_hook.h"
#include "platform/window/window_core.h"

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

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

void postText(HWND hwnd, ULONG msg, std::string_view text, MPARAM mp2) {
  auto& texts = coreState().postedTexts;
  texts.emplace_back(text);
  postMessage(hwnd, msg, MPFROMP(&texts.back()), mp2);
}

void releaseText(MPARAM text) {
  auto& texts = coreState().postedTexts;
  for (auto it = texts.begin(); it != texts.end(); ++it)
    if (&*it == text) {
      texts.erase(it);
      return;
    }
}
}  // namespace platform::core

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
    nextDeadline = std::min(nextDeadline, t.due);
  }
  if (due == nullptr) return false;
  q = QMSG{};
  q.hwnd = due->hwnd;
  q.msg = WM_TIMER;
  q.mp1 = MPFROMSHORT(static_cast<USHORT>(due->id));
  q.time = static_cast<ULONG>(now);
  due->due += due->period;
  if (due->due <= now) due->due = now + due->period;
  return true;
}

}  // namespace

bool nextMessage(QMSG& q) {
  Core& c = coreState();
  for (;;) {
    if (!c.queue.empty()) {
      q = c.queue.front();
      c.queue.pop_front();
      if (isInputMessage(q.msg) && !translateInput(q)) continue;
      return true;
    }
    if (takePaintMessage(q)) return true;
    uint64_t deadline;
    if (takeTimerMessage(q, deadline)) return true;
    // Input just handled may have ended the innermost modal window (a box
    // the user closed): its loop ends now rather than waiting for more.
    if (!c.modals.empty() && c.modals.back()->dismissed) return false;
    if (!windowBackend().waitForInput(deadline)) return false;
  }
}

namespace {

// WM_SAVEAPPLICATION to the client of each main window (a top-level frame
// that is no dialog), sent, so that a save's own message box is answered
// before the asker hears that the program is done; a window that could not
// save answers nonzero, and the asker is told so.
void saveApplications(void (*done)(void*, bool saved), void* data) {
  std::vector<HWND> clients;
  for (HWND top : coreState().desktop.children) {
    const Window* w = findRealWindow(top);
    if (w != nullptr && !w->isDialog && w->client != 0) clients.push_back(w->client);
  }
  bool saved = true;
  for (HWND client : clients)
    if (findRealWindow(client) != nullptr && WinSendMsg(client, WM_SAVEAPPLICATION, MPVOID, MPVOID) != 0)
      saved = false;
  if (done != nullptr) done(data, saved);
}

}  // namespace

MRESULT dispatchMessage(const QMSG& q) {
  if (q.msg == WMP_INSERTTEXT || q.msg == WMP_PASTE) {
    // The text lives until its message has been handled.
    MRESULT r = q.hwnd ? WinSendMsg(q.hwnd, q.msg, q.mp1, q.mp2) : 0;
    releaseText(q.mp1);
    return r;
  }
  if (q.msg == WMP_SAVEAPPLICATIONS) {
    saveApplications(reinterpret_cast<void (*)(void*, bool)>(q.mp1), q.mp2);
    return 0;
  }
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
  }
  if (pqmsg->msg != WM_QUIT) return TRUE;
  // The program is ending: a request of the desktop to end it now would
  // only cut short what its teardown shows (a box that its save failed).
  coreState().endRequested = true;
  return FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (pqmsg == nullptr) return 0;
  return dispatchMessage(*pqmsg);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_PAINT: {
      // A dialog shows its background; any other window that does not paint
      // is still made valid, or it would be offered WM_PAINT for ever.
      Window* w = findWindow(hwnd);
      if (w && w->isDialog) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, kSysColorDialogBackground);
        WinEndPaint(hps);
      } else if (w) {
        validate(*w);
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
