// The built-in controls: push buttons, check boxes and radio buttons, static
// texts, group boxes and bitmaps, entry fields and numeric spin buttons.
// Each keeps its state in the core; the backend shows it.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window_core.h"

namespace platform::core {

namespace {

// Without control data an entry field takes this many characters: enough
// for a full path name (259 bytes) and then some.
constexpr ULONG kDefaultEntryFieldLimit = 512;

void notify(HWND hwnd, WindowChange what) {
  windowBackend().windowChanged(hwnd, what);
}

// The low four bits hold the button type as one number, not as separate flags, so callers compare
// the result with == and do not test bits.
ULONG buttonKind(const Window& w) {
  return w.style & 0x000F;
}

// Sends the message on and returns the owner's own answer. Without an owner, or with the desktop
// or the object window as owner, the answer is 0.
MRESULT passToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr || w->owner == 0 || w->owner == HWND_DESKTOP || w->owner == HWND_OBJECT) return 0;
  return WinSendMsg(w->owner, msg, mp1, mp2);
}

bool takesFocus(const Window& w) {
  switch (w.kind) {
    case WindowKind::Button:
    case WindowKind::EntryField:
    case WindowKind::SpinButton:
    case WindowKind::Client:
      return true;
    default:
      return false;
  }
}

// Choosing one auto radio button clears the others of its group: the run of
// siblings from the nearest WS_GROUP at or before it up to the next WS_GROUP.
void clearRadioGroup(Window& button) {
  Window* parent = findWindow(button.parent);
  if (parent == nullptr) return;
  const auto& sib = parent->children;
  auto self = std::find(sib.begin(), sib.end(), button.handle);
  if (self == sib.end()) return;
  // The walk back starts at the button itself, so a button that carries WS_GROUP begins its own
  // group. If no sibling before it has the style, the group begins at the first child.
  auto first = self;
  while (first != sib.begin()) {
    Window* w = findWindow(*first);
    if (w && (w->style & WS_GROUP)) break;
    --first;
  }
  for (auto it = first; it != sib.end(); ++it) {
    Window* w = findWindow(*it);
    if (w == nullptr) continue;
    // The first window may carry WS_GROUP without ending the run; the next one that does belongs
    // to another group. With A (WS_GROUP), B, C, D (WS_GROUP) and C chosen, the run is A, B, C.
    if (it != first && (w->style & WS_GROUP)) break;
    if (w != &button && w->kind == WindowKind::Button && buttonKind(*w) == BS_AUTORADIOBUTTON && w->checked) {
      w->checked = 0;
      notify(w->handle, WindowChange::State);
    }
  }
}

// Carries out a press according to the button type. A push button only issues its command; the
// other types first update their check state, where they do so by themselves, and then send
// WM_CONTROL, so an owner that queries the button from its handler reads the new state.
void pressButton(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  USHORT id = w->id;
  switch (buttonKind(*w)) {
    case BS_PUSHBUTTON:
      // Posted and not sent, so the owner handles the command later from its queue, not inside
      // this call.
      postMessage(w->owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      return;
    case BS_AUTOCHECKBOX:
      w->checked = w->checked ? 0 : 1;
      notify(hwnd, WindowChange::State);
      break;
    case BS_AUTORADIOBUTTON:
      if (!w->checked) {
        w->checked = 1;
        notify(hwnd, WindowChange::State);
      }
      // Runs even if the button was already set, so another set button in the group is still
      // cleared.
      clearRadioGroup(*w);
      break;
    default:
      break;
  }
  passToOwner(hwnd, WM_CONTROL, MPFROM2SHORT(id, BN_CLICKED), MPFROMHWND(hwnd));
}

// Accepts an optional minus sign followed by digits, with no blanks and no plus sign, and only
// within low to high. value is written on success alone, so callers preset it with the number they
// want to keep on failure.
bool parseSpinText(const std::string& text, LONG low, LONG high, LONG& value) {
  // Eleven characters are enough for "-2147483648", the longest LONG, and keep the sum below well
  // within long long.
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

// Sets value and text together, so the text shown afterwards is a valid number. std::clamp
// requires low not to exceed high, which SPBM_SETLIMITS ensures by refusing such a pair.
void setSpinValue(Window& w, LONG value) {
  w.spinValue = std::clamp(value, w.spinLow, w.spinHigh);
  w.text = std::to_string(w.spinValue);
  notify(w.handle, WindowChange::Text);
}

// Steps from the number in the text if it is valid, otherwise from the last value, and wraps at
// the limits. With limits 0 to 9, one step up from 9 gives (9 + 1) % 10 = 0; one step down from 0
// gives -1, which becomes 9 when the range is added.
void spinBy(Window& w, LONG steps) {
  // long long, because the full LONG range has 4294967296 values, more than a LONG can hold.
  long long range = static_cast<long long>(w.spinHigh) - w.spinLow + 1;
  LONG current = w.spinValue;
  parseSpinText(w.text, w.spinLow, w.spinHigh, current);
  long long v = (static_cast<long long>(current) - w.spinLow + steps) % range;
  if (v < 0) v += range;
  setSpinValue(w, static_cast<LONG>(w.spinLow + v));
}

bool isKeyDown(MPARAM mp1) {
  return !(SHORT1FROMMP(mp1) & KC_KEYUP);
}

// A printable character typed without Ctrl or Alt, or 0.
char typedCharacter(MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (!(flags & KC_CHAR) || (flags & (KC_CTRL | KC_ALT))) return 0;
  // Space is the one virtual key that counts as a character; the others are left to the key
  // handling of each control, even if they carry a character code.
  if ((flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) != VK_SPACE) return 0;
  USHORT ch = SHORT1FROMMP(mp2);
  if (ch < 0x20 || ch > 0xFF || ch == 0x7F) return 0;
  // Codes from 0x80 up may become negative where char is signed, so callers test the result for
  // nonzero, not for greater than zero.
  return static_cast<char>(ch);
}

}  // namespace

// Reads a 4-byte total, which does not count itself, and then entries made of a 4-byte id, a
// 4-byte length and the data. The numbers are copied with memcpy because the block, and any entry
// after data of odd length, may be unaligned.
void parsePresParams(Window& w, const void* block) {
  if (block == nullptr) return;
  const BYTE* p = static_cast<const BYTE*>(block);
  ULONG total;
  std::memcpy(&total, p, 4);
  p += 4;
  // A block that claims more than a small window could carry is damaged.
  if (total > 0x10000) return;
  const BYTE* end = p + total;
  // Fewer than 8 bytes cannot hold another entry header. A total of 17 fits one entry with 9 bytes
  // of data: 17 - 8 - 9 = 0 ends the loop.
  while (end - p >= 8) {
    ULONG id, cb;
    std::memcpy(&id, p, 4);
    std::memcpy(&cb, p + 4, 4);
    p += 8;
    // An entry longer than what is left ends the parsing; the entries before it are kept.
    if (cb > static_cast<ULONG>(end - p)) break;
    w.presParams.push_back(PresParam{id, std::string(reinterpret_cast<const char*>(p), cb)});
    p += cb;
  }
}

// Sets up the state that depends on the window kind, from the control data and the initial text,
// so the text must already be in the window.
void initializeControl(Window& w, PVOID ctlData) {
  switch (w.kind) {
    case WindowKind::Frame:
      if (ctlData) {
        FRAMECDATA fd;
        std::memcpy(&fd, ctlData, sizeof fd);
        w.frameFlags = fd.flCreateFlags;
      }
      break;
    case WindowKind::EntryField: {
      w.textLimit = kDefaultEntryFieldLimit;
      if (ctlData) {
        ENTRYFDATA ed;
        std::memcpy(&ed, ctlData, sizeof ed);
        // The two 16-bit fields cb and cchEditLimit take 4 bytes; a smaller cb means the limit was
        // not supplied, and the default stays.
        if (ed.cb >= 4) w.textLimit = ed.cchEditLimit;
      }
      // The text is cut before the cursor is placed, so the cursor starts at the end of what
      // remains.
      if (w.text.size() > w.textLimit) w.text.resize(w.textLimit);
      w.cursor = w.text.size();
      break;
    }
    case WindowKind::SpinButton:
      w.spinLow = 0;
      w.spinHigh = 0x7FFFFFFF;
      w.textLimit = 11;
      // Initial text that is not a number within the limits leaves spinValue as it was, and the
      // text stays as given.
      parseSpinText(w.text, w.spinLow, w.spinHigh, w.spinValue);
      break;
    case WindowKind::Static:
      if ((w.style & 0x000F) == SS_BITMAP && w.text.size() >= 3 && static_cast<BYTE>(w.text[0]) == 0xFF) {
        // The text names a resource: a 0xFF byte, then the id with its low byte first. The bytes
        // FF 2C 01 give 0x012C, which is 300.
        w.bitmapId = static_cast<USHORT>(static_cast<BYTE>(w.text[1]) | (static_cast<BYTE>(w.text[2]) << 8));
        const ResourceModule* module = resourceModuleOf(0);
        w.bitmapFound = module && findBinaryResource(*module, RT_BITMAP, w.bitmapId);
      }
      break;
    default:
      break;
  }
}

// Acts out a mouse click. A frame is only activated; a control that can take the focus gets it,
// and any other activates its top-level window. The focus moves before a button is pressed, so the
// owner learns of the press after the focus change.
void clickControl(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return;
  if (w->kind == WindowKind::Frame) {
    activateWindow(hwnd);
    return;
  }
  if (takesFocus(*w))
    setFocusWindow(hwnd);
  else
    activateWindow(topLevelOf(hwnd));
  if (w->kind == WindowKind::Button && findWindow(hwnd)) pressButton(hwnd);
}

MRESULT ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case BM_SETCHECK: {
      // Only a three-state button has a third state; any other shows a
      // nonzero state as set, and answers what it shows.
      ULONG old = w->checked;
      USHORT state = SHORT1FROMMP(mp1);
      bool threeState = buttonKind(*w) == BS_3STATE || buttonKind(*w) == BS_AUTO3STATE;
      // A state of 5 becomes 2 on a three-state button and 1 on any other. Setting the check this
      // way sends no WM_CONTROL and leaves the rest of a radio group alone.
      w->checked = threeState ? std::min<USHORT>(state, 2) : (state != 0 ? 1 : 0);
      if (old != w->checked) notify(hwnd, WindowChange::State);
      return MRFROMLONG(old);
    }
    case BM_QUERYCHECK:
      return MRFROMLONG(w->checked);
    case BM_CLICK:
      if (!(w->style & WS_DISABLED)) pressButton(hwnd);
      return 0;
    case BM_SETDEFAULT:
      if (SHORT1FROMMP(mp1))
        w->style |= BS_DEFAULT;
      else
        w->style &= ~static_cast<ULONG>(BS_DEFAULT);
      notify(hwnd, WindowChange::State);
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      // Space acts when it goes down. Its release and all other keys go to the owner.
      if (isKeyDown(mp1) && typedCharacter(mp1, mp2) == ' ') {
        pressButton(hwnd);
        return MRFROMLONG(TRUE);
      }
      return passToOwner(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) return passToOwner(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The entry field edits its own text and hands every key it does not use
// (Enter, Escape, Tab, function keys, key releases) to its owner as the same
// WM_CHAR, so the owner sees the keys it acts on.
MRESULT EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_CHAR: {
      if (!isKeyDown(mp1)) return passToOwner(hwnd, msg, mp1, mp2);
      bool readOnly = (w->style & ES_READONLY) != 0;
      if (char ch = typedCharacter(mp1, mp2)) {
        // A character is used up even when the field is read-only or full, so it does not reach
        // the owner as a key to act on.
        if (!readOnly && w->text.size() < w->textLimit) {
          // Brings the cursor back inside the text first, as std::string::insert throws for a
          // position beyond the end.
          w->cursor = std::min(w->cursor, w->text.size());
          w->text.insert(w->cursor, 1, ch);
          ++w->cursor;
          w->changed = true;
          notify(hwnd, WindowChange::Text);
        }
        return MRFROMLONG(TRUE);
      }
      if (!(SHORT1FROMMP(mp1) & KC_VIRTUALKEY)) return passToOwner(hwnd, msg, mp1, mp2);
      w->cursor = std::min(w->cursor, w->text.size());
      switch (SHORT2FROMMP(mp2)) {
        case VK_BACKSPACE:
          if (!readOnly && w->cursor > 0) {
            // The cursor moves before the erase: at 3, the character at index 2 goes and the
            // cursor ends at 2.
            w->text.erase(--w->cursor, 1);
            w->changed = true;
            notify(hwnd, WindowChange::Text);
          }
          return MRFROMLONG(TRUE);
        case VK_DELETE:
          if (!readOnly && w->cursor < w->text.size()) {
            w->text.erase(w->cursor, 1);
            w->changed = true;
            notify(hwnd, WindowChange::Text);
          }
          return MRFROMLONG(TRUE);
        case VK_LEFT:
          if (w->cursor > 0) --w->cursor;
          return MRFROMLONG(TRUE);
        case VK_RIGHT:
          if (w->cursor < w->text.size()) ++w->cursor;
          return MRFROMLONG(TRUE);
        case VK_HOME:
          w->cursor = 0;
          return MRFROMLONG(TRUE);
        case VK_END:
          w->cursor = w->text.size();
          return MRFROMLONG(TRUE);
        case VK_SHIFT:
        case VK_CTRL:
        case VK_ALT:
        case VK_INSERT:
          return MRFROMLONG(TRUE);
        default:
          return passToOwner(hwnd, msg, mp1, mp2);
      }
    }
    case EM_SETTEXTLIMIT:
      w->textLimit = SHORT1FROMMP(mp1);
      // Text over the new limit loses its end, and the cursor is pulled back with it. The changed
      // flag is not set, since only keystrokes count as edits.
      if (w->text.size() > w->textLimit) {
        w->text.resize(w->textLimit);
        w->cursor = std::min(w->cursor, w->text.size());
        notify(hwnd, WindowChange::Text);
      }
      return MRFROMLONG(TRUE);
    // Asking clears the flag, so each answer covers the edits since the previous query.
    case EM_QUERYCHANGED: {
      bool changed = w->changed;
      w->changed = false;
      return MRFROMLONG(changed);
    }
    case EM_SETSEL:
      // The field has a cursor but no selected range, so only the second half of mp1, the end of
      // the selection, is used. A value past the text, such as 0xFFFF, puts the cursor at its end.
      w->cursor = std::min<size_t>(SHORT2FROMMP(mp1), w->text.size());
      return MRFROMLONG(TRUE);
    case EM_QUERYSEL:
      // Start and end are the same position, so the number is copied into both halves: a cursor at
      // 5 gives 5 * 0x10001 = 0x00050005.
      return MRFROMLONG(static_cast<ULONG>(w->cursor) * 0x10001u);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The numeric spin button: its text is what it shows, its value the last
// valid number; a value query takes the text over when it is a number within
// the limits.  Setting a value outside the limits shows the nearest limit.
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
      // Parsed against the whole LONG range so that a number outside the new limits is still
      // recognised and moved: the text "150" under limits 0 to 100 becomes "100". If the text is
      // no number, the last value is checked instead.
      parseSpinText(w->text, LONG(-0x7FFFFFFF - 1), LONG(0x7FFFFFFF), shown);
      if (shown < low || shown > high) setSpinValue(*w, shown);
      return MRFROMLONG(TRUE);
    }
    case SPBM_SETCURRENTVALUE:
      setSpinValue(*w, static_cast<LONG>(LONGFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case SPBM_QUERYLIMITS: {
      LONG high = w->spinHigh, low = w->spinLow;
      // The high limit goes through mp1 and the low one through mp2; either pointer may be null if
      // the caller does not want that limit.
      if (mp1) std::memcpy(PVOIDFROMMP(mp1), &high, sizeof high);
      if (mp2) std::memcpy(PVOIDFROMMP(mp2), &low, sizeof low);
      return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYVALUE: {
      USHORT cch = SHORT1FROMMP(mp2), mode = SHORT2FROMMP(mp2);
      LONG parsed = w->spinValue;
      bool valid = parseSpinText(w->text, w->spinLow, w->spinHigh, parsed);
      LONG answer = w->spinValue;
      // With SPBQ_DONOTUPDATE valid text is reported but not stored; in the other modes it becomes
      // the value. For invalid text the answer is the last value, and only SPBQ_ALWAYSUPDATE also
      // puts that value back into the text.
      if (mode == SPBQ_DONOTUPDATE) {
        if (valid) answer = parsed;
      } else if (valid) {
        w->spinValue = answer = parsed;
      } else if (mode == SPBQ_ALWAYSUPDATE) {
        setSpinValue(*w, w->spinValue);
      }
      if (void* out = PVOIDFROMMP(mp1)) {
        // A buffer size of 0 asks for the number as a binary LONG; any other size asks for a
        // string.
        if (cch == 0) {
          std::memcpy(out, &answer, sizeof answer);
        } else {
          std::string text = std::to_string(answer);
          // One byte is kept for the terminator, so 12345 with a size of 4 is cut to "123".
          size_t n = std::min<size_t>(text.size(), cch - 1);
          std::memcpy(out, text.data(), n);
          static_cast<char*>(out)[n] = '\0';
        }
      }
      // Tells whether the text was valid, not whether something was written: the last value is
      // stored through mp1 even when this is FALSE.
      return MRFROMLONG(valid);
    }
    case SPBM_SPINUP:
      spinBy(*w, static_cast<LONG>(LONGFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN:
      spinBy(*w, -static_cast<LONG>(LONGFROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      if (!isKeyDown(mp1)) return passToOwner(hwnd, msg, mp1, mp2);
      bool readOnly = (w->style & SPBS_READONLY) != 0;
      if (char ch = typedCharacter(mp1, mp2)) {
        // With SPBS_NUMERICONLY a minus sign is taken only as the first character, and only if the
        // low limit is negative. The limits are not applied while typing, since a number may pass
        // through values outside them; a query or a step checks the text.
        bool acceptable = !(w->style & SPBS_NUMERICONLY) || (ch >= '0' && ch <= '9') ||
                          (ch == '-' && w->text.empty() && w->spinLow < 0);
        if (!readOnly && acceptable && w->text.size() < w->textLimit) {
          w->text.push_back(ch);
          notify(hwnd, WindowChange::Text);
        }
        return MRFROMLONG(TRUE);
      }
      if (!(SHORT1FROMMP(mp1) & KC_VIRTUALKEY)) return passToOwner(hwnd, msg, mp1, mp2);
      switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
          spinBy(*w, 1);
          return MRFROMLONG(TRUE);
        case VK_DOWN:
          spinBy(*w, -1);
          return MRFROMLONG(TRUE);
        case VK_BACKSPACE:
          if (!readOnly && !w->text.empty()) {
            w->text.pop_back();
            notify(hwnd, WindowChange::Text);
          }
          return MRFROMLONG(TRUE);
        // Left, Right, Home and End go to the owner as well: typing only appends and Backspace
        // only removes the last character, so there is no cursor to move.
        default:
          return passToOwner(hwnd, msg, mp1, mp2);
      }
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::core
