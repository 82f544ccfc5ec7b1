// Input: FLTK's key and mouse events on a top-level to the core, through
// window_input.h, in the platform's terms (virtual keys, scan codes,
// characters; buttons and points in the window under the pointer).
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <set>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

namespace {

std::set<int> gKeysDown;

// FLTK numbers the mouse buttons 1 left, 2 middle, 3 right; the platform
// 1 left, 2 right, 3 middle.
int platformButton(int toolkitButton) {
  switch (toolkitButton) {
    case FL_MIDDLE_MOUSE:
      return 3;
    case FL_RIGHT_MOUSE:
      return 2;
    default:
      return toolkitButton;
  }
}

USHORT translateKey(int key, bool shift, USHORT& character) {
  character = 0;
  switch (key) {
    case FL_BackSpace:
      character = 8;
      return VK_BACKSPACE;
    case FL_Tab:
      character = shift ? 0 : 9;
      return shift ? VK_BACKTAB : VK_TAB;
    case FL_Enter:
      character = 0x0D;
      return VK_NEWLINE;
    case FL_KP_Enter:
      character = 0x0D;
      return VK_ENTER;
    case FL_Escape:
      character = 0x1B;
      return VK_ESC;
    case ' ':
      character = ' ';
      return VK_SPACE;
    case FL_Page_Up:
      return VK_PAGEUP;
    case FL_Page_Down:
      return VK_PAGEDOWN;
    case FL_End:
      return VK_END;
    case FL_Home:
      return VK_HOME;
    case FL_Left:
      return VK_LEFT;
    case FL_Up:
      return VK_UP;
    case FL_Right:
      return VK_RIGHT;
    case FL_Down:
      return VK_DOWN;
    case FL_Insert:
      return VK_INSERT;
    case FL_Delete:
      return VK_DELETE;
    case FL_Shift_L:
    case FL_Shift_R:
      return VK_SHIFT;
    case FL_Control_L:
    case FL_Control_R:
      return VK_CTRL;
    case FL_Alt_L:
    case FL_Alt_R:
      return VK_ALT;
    default:
      if (key >= FL_F + 1 && key <= FL_F + 12) return USHORT(VK_F1 + (key - FL_F - 1));
      return 0;
  }
}

}  // namespace

void reportKey(int event) {
  int key = Fl::event_key();
  int state = Fl::event_state();
  bool shift = state & FL_SHIFT, ctrl = state & FL_CTRL, alt = state & FL_ALT;
  USHORT flags = KC_SCANCODE;
  if (shift) flags |= KC_SHIFT;
  if (ctrl) flags |= KC_CTRL;
  if (alt) flags |= KC_ALT;
  UCHAR scan = 0;
  if (fl_xevent && (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease))
    scan = UCHAR(fl_xevent->xkey.keycode >= 8 ? fl_xevent->xkey.keycode - 8 : 0);
  USHORT character = 0;
  USHORT vk = translateKey(key, shift, character);
  if (vk) flags |= KC_VIRTUALKEY;
  if (event == FL_KEYUP) {
    gKeysDown.erase(key);
    inputKey(USHORT(flags | KC_KEYUP), 1, scan, 0, vk);
    return;
  }
  if (!gKeysDown.insert(key).second) flags |= KC_PREVDOWN;
  const char* text = Fl::event_text();
  int length = Fl::event_length();
  if (character == 0 && vk == 0) {
    if ((ctrl || alt) && key >= 0x20 && key < 0x7F) {
      character = USHORT(key);
    } else if (length == 1 && static_cast<unsigned char>(text[0]) >= 0x20 &&
               static_cast<unsigned char>(text[0]) < 0x7F) {
      character = static_cast<unsigned char>(text[0]);
    } else if (length > 0 && static_cast<unsigned char>(text[0]) >= 0x20) {
      // Text beyond ASCII, typed or composed through the input method.
      inputText(std::string_view(text, size_t(length)));
      return;
    }
  }
  if (character) flags |= KC_CHAR;
  if (vk == 0 && character == 0) return;
  inputKey(flags, 1, scan, character, vk);
}

int TopWindow::handle(int event) {
  const core::Window* f = view::window(hwnd_);
  if (f == nullptr) return Fl_Double_Window::handle(event);
  int ex = Fl::event_x(), ey = Fl::event_y();
  switch (event) {
    case FL_FOCUS:
      // The window manager (or the user through it) activated this window.
      if (view::activeWindow() != hwnd_) inputActivate(hwnd_, true);
      return 1;
    case FL_UNFOCUS:
      return 1;
    case FL_KEYDOWN:
    case FL_KEYUP:
      reportKey(event);
      return 1;
    case FL_SHORTCUT:
      // A key no widget took.  One that X delivered to this window is the
      // core's, whatever FLTK believes has the focus.  One delivered to
      // another window (the help viewer, the file chooser) is that window's,
      // even when this one is under the pointer: FLTK closes it with Escape.
      if (fl_xevent && fl_xevent->type == KeyPress && fl_xevent->xkey.window == fl_xid(this)) {
        reportKey(FL_KEYDOWN);
        return 1;
      }
      return 0;
    case FL_PASTE:
      // Text offered by another program for a paste the core asked for.
      deliverPaste();
      return 1;
    case FL_PUSH:
    case FL_RELEASE: {
      bool down = event == FL_PUSH;
      int button = platformButton(Fl::event_button());
      Box bar = menuBarBox(*f);
      if (bar.contains(ex, ey)) {
        if (!down || button != 1) return 1;
        view::MenuMode mode = view::menuMode();
        for (auto& [id, box] : menuBarItems(*f))
          if (box.contains(ex, ey)) {
            bool open = mode.frame == hwnd_ && !mode.openSubmenus.empty() && mode.openSubmenus.front() == id;
            if (open)
              inputMenuEnd();
            else
              inputMenuHighlight(hwnd_, id);
            return 1;
          }
        return 1;
      }
      // The window pressed keeps the mouse until the button comes up: the
      // release (and every drag) goes to it, wherever the pointer is.
      HWND target = windowAt(hwnd_, ex, ey);
      if (target == 0) target = hwnd_;
      if (down)
        pressed_ = target;
      else if (pressed_ && view::window(pressed_))
        target = pressed_;
      if (!down && Fl::event_buttons() == 0) pressed_ = 0;
      Box b = boxOf(target);
      const core::Window* t = view::window(target);
      if (t && t->kind == core::WindowKind::SpinButton && button == 1) {
        int aw = spinArrowWidth(b);
        static HWND spinPressed = 0;
        static bool spinUp = false;
        if (down && ex >= b.x + b.w - aw) {
          spinPressed = target;
          spinUp = ey < b.y + b.h / 2;
          inputSpinArrow(target, spinUp, true);
          return 1;
        }
        if (!down && spinPressed) {
          inputSpinArrow(spinPressed, spinUp, false);
          spinPressed = 0;
          return 1;
        }
      }
      int clicks = Fl::event_clicks() + 1;
      inputMouseButton(target, button, down, ex - b.x, b.h - 1 - (ey - b.y), down ? clicks : 1);
      return 1;
    }
    case FL_DRAG: {
      HWND target = pressed_ && view::window(pressed_) ? pressed_ : windowAt(hwnd_, ex, ey);
      if (target) {
        Box b = boxOf(target);
        inputMouseMove(target, ex - b.x, b.h - 1 - (ey - b.y));
      }
      return 1;
    }
    case FL_MOVE:
    case FL_ENTER:
    case FL_LEAVE:
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

}  // namespace platform::fltk
