// The numeric spin button.  Its text is what it shows, its value the last
// valid number; a value query takes the text over when it is a number within
// the limits.  Setting a value outside the limits shows the nearest limit.
//
// The arrows (the Up and Down keys, or the two arrow buttons through
// WMP_SPINARROW) step by one and stop at the limits.  An arrow held down
// steps once at once, again after kFirstRepeatMs and then every kRepeatMs,
// on a timer of the spin button's own; with SPBS_FASTSPIN the step grows the
// longer the arrow is held.  The owner hears of each step (SPBN_UPARROW,
// SPBN_DOWNARROW), of the end of a hold (SPBN_ENDSPIN), of every change of
// what is shown (SPBN_CHANGE) and of the focus.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/text/utf8_text.h"
#include "platform/window/controls_internal.h"

namespace platform::core {

namespace {

constexpr ULONG kRepeatTimer = 0x7FF0;  // never one of the program's ids (it uses small ones)
constexpr ULONG kFirstRepeatMs = 300;
constexpr ULONG kRepeatMs = 100;

struct Hold {
  bool up = false;
  int repeats = 0;
};

// The arrow held on each spin button.  Kept beside the window records, as
// only a held arrow needs it; an entry goes with the release or the window.
std::map<HWND, Hold>& holds() {
  static std::map<HWND, Hold> h;
  return h;
}

bool parseSpinText(const std::string& text, LONG low, LONG high, LONG& value) {
  if (text.empty() || text.size() > 11) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  value = static_cast<LONG>(v);
  return true;
}

// Shows value, within the limits; true when what is shown changed.
bool setSpinValue(Window& w, LONG value) {
  w.spinValue = std::clamp(value, w.spinLow, w.spinHigh);
  std::string text = std::to_string(w.spinValue);
  if (text == w.text) return false;
  w.text = std::move(text);
  notifyChange(w.handle, WindowChange::Text);
  return true;
}

// Steps from the value shown (or the last valid one), stopping at the limits.
bool spinBy(Window& w, long long steps) {
  LONG current = w.spinValue;
  parseSpinText(w.text, w.spinLow, w.spinHigh, current);
  long long v = std::clamp<long long>(current + steps, w.spinLow, w.spinHigh);
  return setSpinValue(w, static_cast<LONG>(v));
}

// One step of an arrow, as the user gives it, with its notifications.
void arrowStep(HWND hwnd, bool up, LONG steps) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  bool changed = spinBy(*w, up ? steps : -static_cast<long long>(steps));
  notifyOwner(hwnd, up ? SPBN_UPARROW : SPBN_DOWNARROW);
  if (changed && findWindow(hwnd)) notifyOwner(hwnd, SPBN_CHANGE);
}

LONG fastSpinStep(int repeats) {
  if (repeats < 10) return 1;
  if (repeats < 20) return 2;
  if (repeats < 30) return 5;
  return 10;
}

void pressArrow(HWND hwnd, bool up) {
  holds()[hwnd] = Hold{up, 0};
  if (Window* w = findWindow(hwnd)) {
    w->pressed = true;
    notifyChange(hwnd, WindowChange::State);
  }
  arrowStep(hwnd, up, 1);
  if (findWindow(hwnd) && holds().count(hwnd)) WinStartTimer(0, hwnd, kRepeatTimer, kFirstRepeatMs);
}

void releaseArrow(HWND hwnd) {
  if (holds().erase(hwnd) == 0) return;
  WinStopTimer(0, hwnd, kRepeatTimer);
  if (Window* w = findWindow(hwnd)) {
    w->pressed = false;
    notifyChange(hwnd, WindowChange::State);
  }
  notifyOwner(hwnd, SPBN_ENDSPIN);
}

void repeatArrow(HWND hwnd) {
  auto it = holds().find(hwnd);
  Window* w = findWindow(hwnd);
  if (it == holds().end() || w == nullptr) {
    WinStopTimer(0, hwnd, kRepeatTimer);
    return;
  }
  Hold& hold = it->second;
  LONG step = (w->style & SPBS_FASTSPIN) ? fastSpinStep(hold.repeats) : 1;
  if (hold.repeats++ == 0) WinStartTimer(0, hwnd, kRepeatTimer, kRepeatMs);
  arrowStep(hwnd, hold.up, step);
}

// A typed character (its bytes): with SPBS_NUMERICONLY digits only, and a
// minus sign first where the lower limit is negative.
void typeInto(HWND hwnd, std::string_view ch) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || (w->style & SPBS_READONLY)) return;
  char c = ch.size() == 1 ? ch[0] : '\0';
  bool acceptable = !(w->style & SPBS_NUMERICONLY) || (c >= '0' && c <= '9') ||
                    (c == '-' && w->text.empty() && w->spinLow < 0);
  if (!acceptable || w->text.size() + ch.size() > w->textLimit) return;
  w->text.append(ch);
  notifyChange(hwnd, WindowChange::Text);
  notifyOwner(hwnd, SPBN_CHANGE);
}

}  // namespace

void initializeSpinButton(Window& w) {
  w.spinLow = 0;
  w.spinHigh = 0x7FFFFFFF;
  w.textLimit = 11;
  parseSpinText(w.text, w.spinLow, w.spinHigh, w.spinValue);
}

MRESULT SpinButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case SPBM_SETLIMITS: {
      LONG high = static_cast<LONG>(LONGFROMMP(mp1)), low = static_cast<LONG>(LONGFROMMP(mp2));
      if (low > high) return MRFROMLONG(FALSE);
      w->spinLow = low;
      w->spinHigh = high;
      LONG shown = w->spinValue;
      parseSpinText(w->text, LONG(-0x7FFFFFFF - 1), LONG(0x7FFFFFFF), shown);
      if (shown < low || shown > high) setSpinValue(*w, shown);
      return MRFROMLONG(TRUE);
    }
    case SPBM_SETCURRENTVALUE:
      setSpinValue(*w, static_cast<LONG>(LONGFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case SPBM_QUERYLIMITS: {
      LONG high = w->spinHigh, low = w->spinLow;
      if (mp1) std::memcpy(PVOIDFROMMP(mp1), &high, sizeof high);
      if (mp2) std::memcpy(PVOIDFROMMP(mp2), &low, sizeof low);
      return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYVALUE: {
      USHORT cch = SHORT1FROMMP(mp2), mode = SHORT2FROMMP(mp2);
      LONG parsed = w->spinValue;
      bool valid = parseSpinText(w->text, w->spinLow, w->spinHigh, parsed);
      LONG answer = w->spinValue;
      if (mode == SPBQ_DONOTUPDATE) {
        if (valid) answer = parsed;
      } else if (valid) {
        w->spinValue = answer = parsed;
      } else if (mode == SPBQ_ALWAYSUPDATE) {
        setSpinValue(*w, w->spinValue);
      }
      if (void* out = PVOIDFROMMP(mp1)) {
        if (cch == 0) {
          std::memcpy(out, &answer, sizeof answer);
        } else {
          std::string text = std::to_string(answer);
          size_t n = std::min<size_t>(text.size(), cch - 1);
          std::memcpy(out, text.data(), n);
          static_cast<char*>(out)[n] = '\0';
        }
      }
      return MRFROMLONG(valid);
    }
    case SPBM_SPINUP:
      spinBy(*w, static_cast<LONG>(LONGFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN:
      spinBy(*w, -static_cast<long long>(static_cast<LONG>(LONGFROMMP(mp1))));
      return MRFROMLONG(TRUE);
    case WMP_SPINARROW:
      if (mp2)
        pressArrow(hwnd, mp1 != MPVOID);
      else
        releaseArrow(hwnd);
      return MRFROMLONG(TRUE);
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == kRepeatTimer) {
        repeatArrow(hwnd);
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WMP_INSERTTEXT:
    case WMP_PASTE:
      if (const auto* text = static_cast<const std::string*>(PVOIDFROMMP(mp1))) {
        std::string_view t(*text);
        for (size_t i = 0; i < t.size(); i = utf8::next(t, i))
          typeInto(hwnd, t.substr(i, utf8::charLength(t, i)));
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
      setFocusWindow(hwnd);
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2)) releaseArrow(hwnd);
      notifyOwner(hwnd, SHORT1FROMMP(mp2) ? SPBN_SETFOCUS : SPBN_KILLFOCUS);
      return 0;
    case WM_DESTROY:
      holds().erase(hwnd);
      return 0;
    case WM_CHAR: {
      if (!isKeyDown(mp1)) return passToOwner(hwnd, msg, mp1, mp2);
      if (USHORT ch = typedCharacter(mp1, mp2)) {
        typeInto(hwnd, utf8::encode(ch));
        return MRFROMLONG(TRUE);
      }
      switch (virtualKeyOf(mp1, mp2)) {
        case VK_UP:
          arrowStep(hwnd, true, 1);
          return MRFROMLONG(TRUE);
        case VK_DOWN:
          arrowStep(hwnd, false, 1);
          return MRFROMLONG(TRUE);
        case VK_BACKSPACE:
          if (!(w->style & SPBS_READONLY) && !w->text.empty()) {
            w->text.erase(utf8::previous(w->text, w->text.size()));
            notifyChange(hwnd, WindowChange::Text);
            notifyOwner(hwnd, SPBN_CHANGE);
          }
          return MRFROMLONG(TRUE);
        default:
          return passToOwner(hwnd, msg, mp1, mp2);
      }
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::core
