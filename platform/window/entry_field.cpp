// The entry field: one line of text, edited by whole characters.
//
// The text holds bytes as the program gives them; typed and pasted text
// arrives as UTF-8.  The cursor and the selection's anchor are byte offsets
// on character boundaries (platform/text/utf8_text.h); the selection runs
// between them.  firstVisible is the first character shown: the text is
// drawn from there, starting kMargin pels in from the left edge (a little
// more with ES_MARGIN), and it scrolls so that the cursor stays in view.
// Positions of the mouse are turned into characters with the backend's
// textWidth, so the field and what the backend draws agree.
//
// The clipboard: Ctrl+C or Ctrl+Insert copies, Ctrl+X or Shift+Delete cuts,
// Ctrl+V or Shift+Insert pastes.  A selection made by the user is offered as
// the primary selection, and the middle button pastes the primary selection
// where it is pressed.  Pasted text arrives later as WMP_PASTE.  Typing and
// pasting keep the text limit (in bytes), cutting what does not fit on a
// character boundary, with a beep.  An ES_UNREADABLE field gives nothing to copy.
//
// Keys the field does not use go to its owner as the same WM_CHAR.  The owner
// hears of edits by the user as EN_CHANGE, and of the focus as EN_SETFOCUS
// and EN_KILLFOCUS.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/api/system_services.h"
#include "platform/text/code_page_text.h"
#include "platform/text/utf8_text.h"
#include "platform/window/controls_internal.h"
#include "platform/window/window_state.h"
#include "platform/window/window_view.h"

namespace platform {

LONG WindowBackend::textWidth(HWND, std::string_view text) {
  return metrics().averageCharWidth * static_cast<LONG>(utf8::count(text));
}

}  // namespace platform

namespace platform::core {

namespace {

// Without control data an entry field takes this many bytes: enough for a
// full path name (259 bytes) and then some.
constexpr ULONG kDefaultEntryFieldLimit = 512;

bool readOnly(const Window& w) {
  return (w.style & ES_READONLY) != 0;
}

std::string_view textView(const Window& w) {
  return std::string_view(w.text);
}

LONG widthOf(const Window& w, size_t from, size_t to) {
  if (to <= from) return 0;
  return windowBackend().textWidth(w.handle, textView(w).substr(from, to - from));
}

// Puts the offsets back on boundaries within the text, whatever set them.
void normalize(Window& w) {
  std::string_view t = textView(w);
  w.cursor = utf8::floor(t, std::min(w.cursor, t.size()));
  w.anchor = utf8::floor(t, std::min(w.anchor, t.size()));
  w.firstVisible = utf8::floor(t, std::min(w.firstVisible, t.size()));
}

// Scrolls so that the cursor is in view, and shows as much text as fits.
void scrollToCursor(Window& w) {
  std::string_view t = textView(w);
  LONG room = std::max<LONG>(0, w.cx - 2 * textOriginOf(w));
  if (w.cursor < w.firstVisible) w.firstVisible = w.cursor;
  if (widthOf(w, w.firstVisible, w.cursor) > room) {
    // Back from the cursor as far as the room goes, so that a long text
    // costs no more than what is shown.
    size_t first = w.cursor;
    while (first > 0) {
      size_t earlier = utf8::previous(t, first);
      if (widthOf(w, earlier, w.cursor) > room) break;
      first = earlier;
    }
    w.firstVisible = first;
  }
  while (w.firstVisible > 0) {
    size_t earlier = utf8::previous(t, w.firstVisible);
    if (widthOf(w, earlier, t.size()) > room) break;
    w.firstVisible = earlier;
  }
}

// The character boundary nearest to x (window coordinates).
size_t boundaryAt(const Window& w, LONG x) {
  std::string_view t = textView(w);
  LONG target = x - textOriginOf(w);
  // Left of the text while the field is scrolled: one character further
  // back, so that a drag past the left edge scrolls.
  if (target < 0 && w.firstVisible > 0) return utf8::previous(t, w.firstVisible);
  size_t best = w.firstVisible;
  LONG bestWidth = 0;
  for (size_t b = w.firstVisible; b < t.size();) {
    size_t n = utf8::next(t, b);
    LONG width = widthOf(w, w.firstVisible, n);
    if (width > target) {
      // Past the middle of the character: the boundary after it.
      return (target - bestWidth) * 2 >= (width - bestWidth) ? n : best;
    }
    best = n;
    bestWidth = width;
    b = n;
  }
  return best;
}

bool hasSelection(const Window& w) {
  return w.anchor != w.cursor;
}

// What the selection gives the clipboard: UTF-8, as the desktop's other
// programs read it, also from a text in the original platform's code page.
std::string selectedText(const Window& w) {
  size_t from = std::min(w.anchor, w.cursor), to = std::max(w.anchor, w.cursor);
  if (isUtf8Text(w.text)) return w.text.substr(from, to - from);
  const size_t shownFrom = utf8OffsetOf(w.text, from), shownTo = utf8OffsetOf(w.text, to);
  return utf8TextOf(w.text).substr(shownFrom, shownTo - shownFrom);
}

void stateChanged(Window& w) {
  scrollToCursor(w);
  notifyChange(w.handle, WindowChange::State);
}

void offerPrimarySelection(const Window& w) {
  if (hasSelection(w) && !(w.style & ES_UNREADABLE)) windowBackend().setClipboardText(true, selectedText(w));
}

void textChanged(Window& w) {
  w.changed = true;
  scrollToCursor(w);
  HWND hwnd = w.handle;
  notifyChange(hwnd, WindowChange::Text);
  notifyOwner(hwnd, EN_CHANGE);
}

// A text in the original platform's code page is shown as such, but what
// the user edits becomes UTF-8, as everything typed is: at the first edit
// the whole text turns into the UTF-8 form it was shown in, so that one
// field never mixes the two.  The longer form is cut to the limit on a
// character boundary, so that the field shows what it will give.
void becomeUtf8(Window& w) {
  if (isUtf8Text(w.text)) return;
  const std::string old = w.text;
  w.cursor = utf8OffsetOf(old, w.cursor);
  w.anchor = utf8OffsetOf(old, w.anchor);
  w.firstVisible = utf8OffsetOf(old, w.firstVisible);
  w.text = utf8TextOf(old);
  if (w.text.size() > w.textLimit) w.text.resize(utf8::prefixWithin(w.text, w.textLimit));
  normalize(w);
}

// Removes the selection; false when there was none.
bool deleteSelection(Window& w) {
  if (!hasSelection(w)) return false;
  size_t from = std::min(w.anchor, w.cursor), to = std::max(w.anchor, w.cursor);
  w.text.erase(from, to - from);
  w.cursor = w.anchor = from;
  return true;
}

// One line of typed or pasted text: up to the first line break, without
// other control characters.
std::string singleLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') break;
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      if (c == '\t') out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

// Typing and pasting: the text replaces the selection, cut to what the limit
// leaves room for.  What does not fit is refused with a beep, so that a
// full field is not mistaken for a key that was lost.
void insertText(Window& w, std::string_view typed) {
  if (readOnly(w)) return;
  std::string text = singleLine(typed);
  if (text.empty()) return;  // an empty paste leaves the selection alone
  becomeUtf8(w);
  bool removed = deleteSelection(w);
  size_t room = w.text.size() < w.textLimit ? w.textLimit - w.text.size() : 0;
  const size_t wanted = text.size();
  text.resize(utf8::prefixWithin(text, room));
  if (text.size() < wanted) (void)DosBeep(100, 100);
  if (text.empty()) {
    if (removed) textChanged(w);
    return;
  }
  w.text.insert(w.cursor, text);
  w.cursor += text.size();
  w.anchor = w.cursor;
  textChanged(w);
}

void copySelection(const Window& w) {
  if (hasSelection(w) && !(w.style & ES_UNREADABLE)) windowBackend().setClipboardText(false, selectedText(w));
}

void cutSelection(Window& w) {
  if (readOnly(w) || (w.style & ES_UNREADABLE)) return;
  copySelection(w);
  if (!hasSelection(w)) return;
  becomeUtf8(w);
  if (deleteSelection(w)) textChanged(w);
}

void paste(Window& w, bool primary) {
  if (!readOnly(w)) windowBackend().requestPaste(w.handle, primary);
}

bool isWordByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_';
}

// Ctrl+Left and Ctrl+Right: to the start of the word before or after.
size_t wordBoundary(const Window& w, size_t pos, bool forward) {
  std::string_view t = textView(w);
  if (forward) {
    while (pos < t.size() && isWordByte(t[pos])) pos = utf8::next(t, pos);
    while (pos < t.size() && !isWordByte(t[pos])) pos = utf8::next(t, pos);
    return pos;
  }
  while (pos > 0 && !isWordByte(t[utf8::previous(t, pos)])) pos = utf8::previous(t, pos);
  while (pos > 0 && isWordByte(t[utf8::previous(t, pos)])) pos = utf8::previous(t, pos);
  return pos;
}

// A double click selects the word under the pointer, or the run of spaces
// or the one other character there.
void selectWordAt(Window& w, size_t pos) {
  std::string_view t = textView(w);
  if (t.empty()) return;
  if (pos >= t.size()) pos = utf8::previous(t, t.size());
  auto kind = [&](size_t i) { return isWordByte(t[i]) ? 0 : t[i] == ' ' ? 1 : 2; };
  int k = kind(pos);
  size_t from = pos, to = utf8::next(t, pos);
  if (k != 2) {
    while (from > 0 && kind(utf8::previous(t, from)) == k) from = utf8::previous(t, from);
    while (to < t.size() && kind(to) == k) to = utf8::next(t, to);
  }
  w.anchor = from;
  w.cursor = to;
}

// Moves the cursor; with Shift the selection follows it, without it the
// selection goes.
void moveCursor(Window& w, size_t to, bool extend) {
  w.cursor = to;
  if (!extend) w.anchor = to;
  stateChanged(w);
  if (extend) offerPrimarySelection(w);
}

bool handleKey(Window& w, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  bool shift = (flags & KC_SHIFT) != 0, ctrl = (flags & KC_CTRL) != 0;
  if (USHORT ch = typedCharacter(mp1, mp2)) {
    insertText(w, utf8::encode(ch));
    return true;
  }
  if (ctrl && !(flags & KC_ALT) && (flags & KC_CHAR)) {
    switch (SHORT1FROMMP(mp2)) {
      case 'c':
      case 'C':
      case 0x03:
        copySelection(w);
        return true;
      case 'x':
      case 'X':
      case 0x18:
        cutSelection(w);
        return true;
      case 'v':
      case 'V':
      case 0x16:
        paste(w, false);
        return true;
      case 'a':
      case 'A':
      case 0x01:
        w.anchor = 0;
        w.cursor = w.text.size();
        stateChanged(w);
        offerPrimarySelection(w);
        return true;
      default:
        break;
    }
  }
  std::string_view t = textView(w);
  switch (virtualKeyOf(mp1, mp2)) {
    case VK_LEFT: {
      size_t to = ctrl ? wordBoundary(w, w.cursor, false) : utf8::previous(t, w.cursor);
      if (!shift && !ctrl && hasSelection(w)) to = std::min(w.anchor, w.cursor);
      moveCursor(w, to, shift);
      return true;
    }
    case VK_RIGHT: {
      size_t to = ctrl ? wordBoundary(w, w.cursor, true) : utf8::next(t, w.cursor);
      if (!shift && !ctrl && hasSelection(w)) to = std::max(w.anchor, w.cursor);
      moveCursor(w, to, shift);
      return true;
    }
    case VK_HOME:
      moveCursor(w, 0, shift);
      return true;
    case VK_END:
      moveCursor(w, t.size(), shift);
      return true;
    case VK_BACKSPACE:
      if (readOnly(w) || (!hasSelection(w) && w.cursor == 0)) return true;
      becomeUtf8(w);
      t = textView(w);
      if (!deleteSelection(w)) {
        if (w.cursor == 0) return true;
        size_t from = utf8::previous(t, w.cursor);
        w.text.erase(from, w.cursor - from);
        w.cursor = w.anchor = from;
      }
      textChanged(w);
      return true;
    case VK_DELETE:
      if (shift) {
        cutSelection(w);
        return true;
      }
      if (readOnly(w) || (!hasSelection(w) && w.cursor >= t.size())) return true;
      becomeUtf8(w);
      t = textView(w);
      if (!deleteSelection(w)) {
        if (w.cursor >= t.size()) return true;
        w.text.erase(w.cursor, utf8::next(t, w.cursor) - w.cursor);
        w.anchor = w.cursor;
      }
      textChanged(w);
      return true;
    case VK_INSERT:
      if (shift)
        paste(w, false);
      else if (ctrl)
        copySelection(w);
      return true;
    case VK_SHIFT:
    case VK_CTRL:
    case VK_ALT:
      return true;
    default:
      return false;
  }
}

LONG mouseX(MPARAM mp1) {
  return static_cast<SHORT>(SHORT1FROMMP(mp1));
}

}  // namespace

LONG textOriginOf(const Window& w) {
  LONG margin = 2;
  if (w.style & ES_MARGIN) margin += windowBackend().metrics().averageCharWidth / 2;
  return margin;
}

namespace {

// The text cut to the limit on a character boundary, the cursor after it and
// nothing selected.
void takeText(Window& w, std::string text) {
  if (text.size() > w.textLimit) text.resize(utf8::prefixWithin(text, w.textLimit));
  w.text = std::move(text);
  w.cursor = w.anchor = w.text.size();
  w.firstVisible = 0;
}

}  // namespace

void initializeEntryField(Window& w, PVOID ctlData) {
  w.textLimit = kDefaultEntryFieldLimit;
  if (ctlData) {
    ENTRYFDATA ed;
    std::memcpy(&ed, ctlData, sizeof ed);
    if (ed.cb >= 4) w.textLimit = ed.cchEditLimit;
  }
  takeText(w, std::move(w.text));
}

void replaceEntryFieldText(Window& w, std::string text) {
  takeText(w, std::move(text));
  scrollToCursor(w);
  w.changed = true;
}

MRESULT EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = findWindow(hwnd);
  if (w == nullptr) return 0;
  normalize(*w);
  switch (msg) {
    case WM_CHAR:
      if (isKeyDown(mp1) && handleKey(*w, mp1, mp2)) return MRFROMLONG(TRUE);
      return passToOwner(hwnd, msg, mp1, mp2);
    case WMP_INSERTTEXT:
    case WMP_PASTE:
      if (const auto* text = static_cast<const std::string*>(PVOIDFROMMP(mp1))) insertText(*w, *text);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
      setFocusWindow(hwnd);
      if ((w = findWindow(hwnd)) == nullptr) return 0;
      w->cursor = w->anchor = boundaryAt(*w, mouseX(mp1));
      w->pressed = true;
      stateChanged(*w);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (w->pressed) {
        w->cursor = boundaryAt(*w, mouseX(mp1));
        stateChanged(*w);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (w->pressed) {
        w->pressed = false;
        offerPrimarySelection(*w);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      setFocusWindow(hwnd);
      if ((w = findWindow(hwnd)) == nullptr) return 0;
      w->pressed = false;
      selectWordAt(*w, boundaryAt(*w, mouseX(mp1)));
      stateChanged(*w);
      offerPrimarySelection(*w);
      return MRFROMLONG(TRUE);
    case WM_BUTTON3DOWN:
      setFocusWindow(hwnd);
      if ((w = findWindow(hwnd)) == nullptr || readOnly(*w)) return MRFROMLONG(TRUE);
      w->cursor = w->anchor = boundaryAt(*w, mouseX(mp1));
      stateChanged(*w);
      paste(*w, true);
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2)) w->pressed = false;
      notifyOwner(hwnd, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    case EM_SETTEXTLIMIT:
      w->textLimit = SHORT1FROMMP(mp1);
      if (w->text.size() > w->textLimit) {
        w->text.resize(utf8::prefixWithin(w->text, w->textLimit));
        normalize(*w);
        scrollToCursor(*w);
        notifyChange(hwnd, WindowChange::Text);
      }
      return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED: {
      bool changed = w->changed;
      w->changed = false;
      return MRFROMLONG(changed);
    }
    case EM_SETSEL:
      // mp1: the selection's first and last offsets (anchor, cursor).
      w->anchor = std::min<size_t>(SHORT1FROMMP(mp1), w->text.size());
      w->cursor = std::min<size_t>(SHORT2FROMMP(mp1), w->text.size());
      normalize(*w);
      stateChanged(*w);
      return MRFROMLONG(TRUE);
    case EM_QUERYSEL: {
      auto from = static_cast<USHORT>(std::min(w->anchor, w->cursor));
      auto to = static_cast<USHORT>(std::max(w->anchor, w->cursor));
      return MRFROMLONG(static_cast<ULONG>(from) | (static_cast<ULONG>(to) << 16));
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::core

namespace platform::view {

LONG textOrigin(HWND entryField) {
  const core::Window* w = core::findWindow(entryField);
  return w ? core::textOriginOf(*w) : 0;
}

}  // namespace platform::view
