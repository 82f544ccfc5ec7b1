// Drawing the core's windows: the menu bar and its pull-downs, the client
// (through the program's WM_PAINT) and every built-in control, each from the
// core's record of it.
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/text/code_page_text.h"
#include "platform/text/text_wrap.h"
#include "platform/text/utf8_text.h"
#include "platform/window/bitmap_array.h"

namespace platform::fltk {

using core::MenuItem;
using core::Window;
using core::WindowKind;

namespace {

// Colours are 0xRRGGBB numbers, which rgbColor splits into bytes: kHighlight, 0x0A246A, is red 10,
// green 36, blue 106.
constexpr RgbColor kDialogBackground = 0xD4D0C8;
constexpr RgbColor kWindowBackground = 0xFFFFFF;
constexpr RgbColor kText = 0x000000;
constexpr RgbColor kDisabledText = 0x808080;
constexpr RgbColor kHighlight = 0x0A246A;
constexpr RgbColor kHighlightText = 0xFFFFFF;
constexpr RgbColor kLight = 0xFFFFFF;
constexpr RgbColor kShadow = 0x808080;
constexpr RgbColor kDark = 0x404040;

// Decoded pictures by window handle, filled by drawBitmap at the first draw. An entry may hold
// null: the bytes gave no picture, and they are not decoded again until forgetBitmap drops the
// entry.
std::map<HWND, std::unique_ptr<Fl_RGB_Image>> gBitmaps;

void color(RgbColor c) {
  fl_color(rgbColor(c));
}

// The toolkit keeps one current font, and fl_width, fl_height and fl_descent measure in it, so
// this comes before any measuring as well as before drawing.
void useFont(const FontChoice& f) {
  fl_font(f.face, f.size);
}

// The program's texts are bytes; shown as UTF-8 when they are, else in the
// original platform's code page, so that no byte is lost on the screen.
std::string displayText(std::string_view bytes) {
  return utf8TextOf(bytes);
}

// A text with "~" before its mnemonic letter: the text without the marks,
// and where the (last) marked letter is in it, -1 for none.
std::string withoutMarks(const std::string& text, int* underlineAt = nullptr) {
  std::string plain;
  if (underlineAt) *underlineAt = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "~" at the very end has no letter to mark and stays as text. "E~xit" gives "Exit" with
    // underlineAt 1; "Save~" stays as it is, with -1.
    if (text[i] == '~' && i + 1 < text.size()) {
      // The length of the text copied so far is the index the next letter will get, with the marks
      // already left out.
      if (underlineAt) *underlineAt = int(plain.size());
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// Such a text drawn with the letter underlined; x, y is the baseline's start.
void drawMnemonicText(const std::string& text, int x, int y) {
  int underlineAt;
  const std::string plain = withoutMarks(text, &underlineAt);
  std::string shown = displayText(plain);
  logTextAsked(shown);
  fl_draw(shown.c_str(), x, y);
  if (underlineAt >= 0 && size_t(underlineAt) < plain.size()) {
    // Measured in the text as shown, whose letters may be longer in bytes.
    const size_t from = utf8OffsetOf(plain, size_t(underlineAt));
    const size_t to = utf8OffsetOf(plain, utf8::next(plain, size_t(underlineAt)));
    int ux = x + int(fl_width(shown.c_str(), int(from)));
    int uw = int(fl_width(shown.c_str() + from, int(to - from)));
    // A line includes both its end points, hence the -1: a letter 7 pixels wide gets a line of 7.
    fl_line(ux, y + 1 + scaled(0.5), ux + uw - 1, y + 1 + scaled(0.5));
  }
}

// The label as drawMnemonicText shows it, for measuring: with the marks left in, centred labels
// and focus rectangles would come out too wide.
std::string withoutMnemonic(const std::string& text) {
  return displayText(withoutMarks(text));
}

// Light falls from the top left: a raised box has light top and left edges and dark bottom and
// right ones, a sunken one the reverse. The edges lie on the box's own outermost pixels, so
// nothing is drawn outside b.
void raisedBox(const Box& b, bool sunken) {
  color(kDialogBackground);
  fl_rectf(b.x, b.y, b.w, b.h);
  color(sunken ? kShadow : kLight);
  fl_line(b.x, b.y + b.h - 1, b.x, b.y, b.x + b.w - 1, b.y);
  color(sunken ? kLight : kDark);
  fl_line(b.x + b.w - 1, b.y, b.x + b.w - 1, b.y + b.h - 1, b.x, b.y + b.h - 1);
  if (!sunken) {
    color(kShadow);
    fl_line(b.x + b.w - 2, b.y + 1, b.x + b.w - 2, b.y + b.h - 2, b.x + 1, b.y + b.h - 2);
  }
}

// An entry field's frame: a thin dark rectangle with a shadow inside its top
// and left edges, visible on a white client as on a grey dialog.
void sunkenField(const Box& b, RgbColor background) {
  color(background);
  fl_rectf(b.x, b.y, b.w, b.h);
  color(kShadow);
  fl_rect(b.x, b.y, b.w, b.h);
  color(kDark);
  fl_line(b.x + 1, b.y + b.h - 2, b.x + 1, b.y + 1, b.x + b.w - 2, b.y + 1);
}

void focusRect(int x, int y, int w, int h) {
  color(kText);
  fl_line_style(FL_DOT, 1);
  fl_rect(x, y, w, h);
  // The line style stays set until it is changed, so the dots are taken back here, or later edges
  // would be dotted too.
  fl_line_style(FL_SOLID);
}

bool enabled(const Window& w) {
  return !(w.style & WS_DISABLED);
}

RgbColor textColor(const Window& w) {
  if (!enabled(w)) return kDisabledText;
  return view::foregroundColor(w.handle);
}

void drawPushButton(const Window& w, const Box& b, bool focused) {
  bool isDefault = view::showsAsDefault(w.handle);
  Box face = b;
  // The default button gives its outermost pixel to a black border and the face shrinks by one on
  // each side. The label is still centred in b, so it doesn't move when the button becomes or
  // stops being the default.
  if (isDefault) {
    color(kText);
    fl_rect(b.x, b.y, b.w, b.h);
    face = Box{b.x + 1, b.y + 1, b.w - 2, b.h - 2};
  }
  raisedBox(face, w.pressed);
  FontChoice f = fontOf(w.handle);
  useFont(f);
  color(textColor(w));
  std::string label = withoutMnemonic(w.text);
  int tw = int(fl_width(label.c_str()));
  // A pressed button's label moves one pixel right and down with its face.
  int shift = w.pressed ? 1 : 0;
  int tx = b.x + (b.w - tw) / 2 + shift;
  // Centres the line of text, then goes up from its bottom to the baseline. In a box 24 high with
  // a font height of 14 and a descent of 3, the line ends at 19 and the baseline is 16.
  int ty = b.y + (b.h + fl_height()) / 2 - fl_descent() + shift;
  drawMnemonicText(w.text, tx, ty);
  if (focused)
    focusRect(face.x + scaled(3), face.y + scaled(3), face.w - 2 * scaled(3), face.h - 2 * scaled(3));
}

void drawCheckOrRadio(const Window& w, const Box& b, bool focused, bool radio) {
  // The mark is no higher than the control, so it stays inside a low one, and it is centred in
  // what height is left.
  int side = std::min(scaled(13), b.h);
  int bx = b.x, by = b.y + (b.h - side) / 2;
  if (radio) {
    color(kWindowBackground);
    fl_pie(bx, by, side, side, 0, 360);
    color(kShadow);
    // Angles run anticlockwise from three o'clock, so 45 to 225 is the upper left half of the
    // ring, in shadow, and 225 to 405 the lower right half, in light.
    fl_arc(bx, by, side, side, 45, 225);
    color(kLight);
    fl_arc(bx, by, side, side, 225, 405);
    color(kDark);
    fl_arc(bx + 1, by + 1, side - 2, side - 2, 45, 225);
    if (w.checked) {
      color(kText);
      // With a side of 13 the dot is 5 wide and starts 4 in, which leaves 4 on the other side too.
      int dot = side / 2 - 1;
      fl_pie(bx + (side - dot) / 2, by + (side - dot) / 2, dot, dot, 0, 360);
    }
  } else {
    sunkenField(Box{bx, by, side, side}, kWindowBackground);
    if (w.checked) {
      color(kText);
      fl_line_style(FL_SOLID, std::max(2, scaled(2)));
      // The tick's three points are fractions of the side, so it grows with the scale: for 13 they
      // are (3,6), (5,8) and (9,3).
      fl_line(bx + side / 4, by + side / 2, bx + side / 2 - 1, by + side * 3 / 4 - 1, bx + side * 3 / 4,
              by + side / 4);
      fl_line_style(FL_SOLID);
    }
  }
  FontChoice f = fontOf(w.handle);
  useFont(f);
  color(textColor(w));
  int tx = bx + side + scaled(5);
  int ty = b.y + (b.h + fl_height()) / 2 - fl_descent();
  drawMnemonicText(w.text, tx, ty);
  // The focus rectangle goes round the label alone, not the mark, with the same small space to its
  // left and right.
  if (focused) {
    std::string label = withoutMnemonic(w.text);
    focusRect(tx - scaled(2), b.y, int(fl_width(label.c_str())) + scaled(4), b.h);
  }
}

// Static text with its DT_ alignment; DT_WORDBREAK wraps at blanks.
void drawStaticText(const Window& w, const Box& b) {
  FontChoice f = fontOf(w.handle);
  useFont(f);
  color(textColor(w));
  std::string text = (w.style & DT_MNEMONIC) ? withoutMnemonic(w.text) : displayText(w.text);
  logTextAsked(text);
  // These are views, not copies, so text must stay unchanged until the last line is drawn. Without
  // DT_WORDBREAK the whole text is one line.
  std::vector<std::string_view> lines{text};
  if (w.style & DT_WORDBREAK)
    lines =
        wrapText(text, b.w, [](std::string_view piece) { return fl_width(piece.data(), int(piece.size())); });
  int lh = fl_height();
  // The height of all the lines decides where the first one starts. Text 40 high centred in a box
  // of 20 starts 10 above it, and the clip cuts as much from the top as from the bottom.
  int total = lh * int(lines.size());
  int y = b.y;
  if (w.style & DT_VCENTER)
    y = b.y + (b.h - total) / 2;
  else if (w.style & DT_BOTTOM)
    y = b.y + b.h - total;
  fl_push_clip(b.x, b.y, b.w, b.h);
  for (std::string_view line : lines) {
    int tw = int(fl_width(line.data(), int(line.size())));
    int x = b.x;
    if (w.style & DT_CENTER)
      x = b.x + (b.w - tw) / 2;
    else if (w.style & DT_RIGHT)
      x = b.x + b.w - tw;
    // y is the top of the line, while the toolkit draws from the baseline, a descent above the
    // line's bottom.
    fl_draw(line.data(), int(line.size()), x, y + lh - fl_descent());
    y += lh;
  }
  fl_pop_clip();
}

void drawGroupBox(const Window& w, const Box& b) {
  FontChoice f = fontOf(w.handle);
  useFont(f);
  std::string label = withoutMnemonic(w.text);
  int lh = fl_height();
  // The frame's top edge runs through the middle of the label's line, so the label sits across it.
  int top = b.y + lh / 2;
  color(kShadow);
  fl_rect(b.x, top, b.w - 1, b.h - (top - b.y) - 1);
  color(kLight);
  // The same rectangle again, one pixel right and down in light, makes the frame look engraved.
  // The heights leave room for it: in a box 100 high with a line of 14, the shadow ends on row 98
  // and the light one on row 99, the last.
  fl_rect(b.x + 1, top + 1, b.w - 1, b.h - (top - b.y) - 1);
  if (!label.empty()) {
    int tw = int(fl_width(label.c_str()));
    color(kDialogBackground);
    // Wipes the frame away behind the label, with a small gap on either side; this has to come
    // after both rectangles and before the text.
    fl_rectf(b.x + scaled(6), b.y, tw + scaled(4), lh);
    color(textColor(w));
    logTextAsked(label);
    fl_draw(label.c_str(), b.x + scaled(8), b.y + lh - fl_descent());
  }
}

void drawBitmap(const Window& w, const Box& b) {
  auto it = gBitmaps.find(w.handle);
  if (it == gBitmaps.end()) {
    std::unique_ptr<Fl_RGB_Image> image;
    std::vector<BYTE> bytes = view::bitmapBytes(w.handle);
    DecodedImage decoded;
    if (!bytes.empty() && decodeBitmapArray(bytes.data(), bytes.size(), decoded) == BitmapArrayResult::Ok) {
      // This image only points at the decoded pixels, which are gone at the end of this block. The
      // scaled copy has pixels of its own and is what the map keeps.
      Fl_RGB_Image source(decoded.rgba.data(), int(decoded.width), int(decoded.height), 4);
      image.reset(static_cast<Fl_RGB_Image*>(
          source.copy(std::max(1, scaled(decoded.width)), std::max(1, scaled(decoded.height)))));
    }
    // Stored even when decoding failed, so that a bad bitmap costs one attempt and not one at
    // every redraw.
    it = gBitmaps.emplace(w.handle, std::move(image)).first;
  }
  if (!it->second) return;
  Fl_RGB_Image& image = *it->second;
  // The platform draws a bitmap at the control's lower-left corner.
  fl_push_clip(b.x, b.y, b.w, b.h);
  // A picture taller than the control starts above it and loses its top rows to the clip: 30 high
  // in a control of 20, it starts 10 above.
  image.draw(b.x, b.y + b.h - image.h());
  fl_pop_clip();
}

// The system's icons (SS_SYSICON), as a message box shows them: the error
// sign is a red disc with a white cross, the others a disc with a letter.
void drawSystemIcon(ULONG icon, const Box& b) {
  // The icon is a square, at most 32 scaled pixels, that fits the control both ways and is centred
  // in it.
  int side = std::min({b.w, b.h, scaled(32)});
  int x = b.x + (b.w - side) / 2, y = b.y + (b.h - side) / 2;
  const char* letter = nullptr;
  switch (icon) {
    case SPTR_ICONERROR:
      fl_color(fl_rgb_color(200, 0, 0));
      break;
    case SPTR_ICONWARNING:
      fl_color(fl_rgb_color(230, 170, 0));
      letter = "!";
      break;
    case SPTR_ICONQUESTION:
      fl_color(fl_rgb_color(0, 90, 200));
      letter = "?";
      break;
    case SPTR_ICONINFORMATION:
      fl_color(fl_rgb_color(0, 90, 200));
      letter = "i";
      break;
    // An icon that is none of these draws nothing.
    default:
      return;
  }
  fl_pie(x, y, side, side, 0, 360);
  fl_color(FL_WHITE);
  if (letter) {
    fl_font(FL_HELVETICA_BOLD, side * 2 / 3);
    fl_draw(letter, x, y, side, side, FL_ALIGN_CENTER);
    return;
  }
  fl_line_style(FL_SOLID, std::max(2, side / 8));
  // The cross keeps three tenths of the side clear all round: for a side of 32 its arms run from 9
  // to 23, 4 pixels thick.
  int m = side * 3 / 10;
  fl_line(x + m, y + m, x + side - m, y + side - m);
  fl_line(x + side - m, y + m, x + m, y + side - m);
  fl_line_style(FL_SOLID);
}

// The text of an entry field or of a spin button, margin pels in from the
// left and right edges.  The horizontal scroll keeps the cursor in view.
void drawEditText(const Window& w, const Box& b, int margin, bool focused, bool rightAligned) {
  Box inner{b.x + margin, b.y, b.w - 2 * margin, b.h};
  FontChoice f = fontOf(w.handle);
  useFont(f);
  // The core's offsets are into its bytes; drawn and measured is the text as
  // shown, where a letter of the original platform's code page is longer.
  const std::string text = displayText(w.text);
  // A spin button keeps no cursor of its own: what is typed goes after its
  // text, and the caret stands there.
  const bool typesAtEnd = w.kind == WindowKind::SpinButton;
  // The core's offsets are held to the text's length before they are converted, so one beyond the
  // end counts as the end.
  size_t cursor = typesAtEnd ? text.size() : utf8OffsetOf(w.text, std::min(w.cursor, w.text.size()));
  size_t anchor = typesAtEnd ? cursor : utf8OffsetOf(w.text, std::min(w.anchor, w.text.size()));
  size_t firstVisible = utf8OffsetOf(w.text, std::min(w.firstVisible, w.text.size()));
  int scroll = 0;
  int textW = int(fl_width(text.c_str(), int(text.size())));
  int cursorX = int(fl_width(text.c_str(), int(cursor)));
  if (rightAligned) {
    // A negative scroll moves short text right: 30 wide in a field of 100 gives -70, so the text
    // ends at the right edge.
    scroll = std::min(0, textW - inner.w);
  } else {
    // The core's first visible character, moved on where the cursor would
    // still lie beyond the edge in this proportional font.
    scroll = int(fl_width(text.c_str(), int(firstVisible)));
    // Brings a cursor beyond the right edge back to the last column: at 250 in a field 100 wide
    // the scroll becomes 151 and the cursor stands at 99.
    if (cursorX - scroll > inner.w - 1) scroll = cursorX - inner.w + 1;
    if (cursorX - scroll < 0) scroll = cursorX;
    // Leaves no needless gap after the text's end. With text 150 wide, a field of 100 and a scroll
    // of 120, only 30 would show; the scroll goes back to 51. The cursor stays in view, as it is
    // never beyond the text's end.
    if (textW - scroll < inner.w - 1) scroll = std::max(0, textW - inner.w + 1);
  }
  int baseline = b.y + (b.h + fl_height()) / 2 - fl_descent();
  int x0 = inner.x - scroll;
  fl_push_clip(inner.x, b.y + 1, inner.w, b.h - 2);
  color(textColor(w));
  fl_draw(text.c_str(), int(text.size()), x0, baseline);
  // The selection is drawn over the finished text: its run is filled with the highlight and drawn
  // again from the same place in the light colour. The anchor may lie on either side of the
  // cursor.
  if (focused && anchor != cursor) {
    size_t s = std::min(anchor, cursor), e = std::max(anchor, cursor);
    int sx = x0 + int(fl_width(text.c_str(), int(s)));
    int ex = x0 + int(fl_width(text.c_str(), int(e)));
    color(kHighlight);
    fl_rectf(sx, b.y + 2, ex - sx, b.h - 4);
    color(kHighlightText);
    fl_draw(text.c_str() + s, int(e - s), sx, baseline);
  }
  // The caret comes last, so that the highlight can't cover it.
  if (focused) {
    color(kText);
    int cx = x0 + cursorX;
    fl_line(cx, b.y + scaled(3), cx, b.y + b.h - 1 - scaled(3));
  }
  fl_pop_clip();
}

void drawSpinButton(const Window& w, const Box& b, bool focused) {
  int aw = spinArrowWidth(b);
  Box text{b.x, b.y, b.w - aw, b.h};
  sunkenField(text, enabled(w) ? kWindowBackground : kDialogBackground);
  drawEditText(w, text, scaled(3), focused, (w.style & SPBS_JUSTRIGHT) != 0);
  int half = b.h / 2;
  // The lower arrow takes the odd pixel: a height of 21 is split into 10 and 11.
  Box up{b.x + b.w - aw, b.y, aw, half}, down{b.x + b.w - aw, b.y + half, aw, b.h - half};
  for (int i = 0; i < 2; ++i) {
    const Box& a = i == 0 ? up : down;
    raisedBox(a, false);
    color(textColor(w));
    int cx = a.x + a.w / 2, s = std::max(2, std::min(a.w, a.h) / 4);
    int cy = a.y + a.h / 2;
    if (i == 0)
      fl_polygon(cx - s, cy + s / 2, cx + s, cy + s / 2, cx, cy - s / 2 - 1);
    else
      fl_polygon(cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2 + 1);
  }
}

// Declared ahead because drawWindow and drawChildren call each other down the tree.
void drawWindow(HWND hwnd);

void drawChildren(const Window& w) {
  // The first child is the front one, as windowAt also takes it, so drawing runs backwards and the
  // front one is painted last, over its siblings.
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) drawWindow(*it);
}

void drawWindow(HWND hwnd) {
  const Window* w = view::window(hwnd);
  // A hidden window hides its whole subtree, since its children are only reached from the end of
  // this function.
  if (w == nullptr || !(w->style & WS_VISIBLE)) return;
  Box b = boxOf(hwnd);
  bool focused = view::focusWindow() == hwnd;
  fl_push_clip(b.x, b.y, b.w, b.h);
  switch (w->kind) {
    case WindowKind::Client:
      color(kWindowBackground);
      fl_rectf(b.x, b.y, b.w, b.h);
      // The program paints over the fresh background and is asked for the whole client each time,
      // in the window's own coordinates.
      paintWindowNow(hwnd, RECTL{0, 0, w->cx, w->cy});
      break;
    case WindowKind::Button:
      // The low four bits of the style hold one type number, not flags, so they are compared as a
      // whole; the other bits are masked off first.
      switch (w->style & 0x000F) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
          drawCheckOrRadio(*w, b, focused, false);
          break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          drawCheckOrRadio(*w, b, focused, true);
          break;
        default:
          drawPushButton(*w, b, focused);
          break;
      }
      break;
    case WindowKind::Static:
      switch (w->style & 0x000F) {
        case SS_GROUPBOX:
          drawGroupBox(*w, b);
          break;
        case SS_BITMAP:
          drawBitmap(*w, b);
          break;
        case SS_SYSICON:
        case SS_ICON:
          drawSystemIcon(view::systemIconOf(hwnd), b);
          break;
        default:
          drawStaticText(*w, b);
          break;
      }
      break;
    case WindowKind::EntryField:
      if (w->style & ES_MARGIN)
        sunkenField(b, enabled(*w) ? kWindowBackground : kDialogBackground);
      else {
        color(kWindowBackground);
        fl_rectf(b.x, b.y, b.w, b.h);
      }
      // From where the core maps clicks to characters.
      drawEditText(*w, b, int(view::textOrigin(hwnd)), focused, (w->style & ES_RIGHT) != 0);
      break;
    case WindowKind::SpinButton:
      drawSpinButton(*w, b, focused);
      break;
    // Other kinds draw nothing of their own, but their children are still drawn below.
    default:
      break;
  }
  fl_pop_clip();
  // The window's own clip has ended by now, and each child sets one for its own box. A menu is
  // left out because drawMenuBar and drawPullDown show it from its items.
  if (w->kind != WindowKind::Menu) drawChildren(*w);
}

void drawMenuBar(const Window& frame) {
  Box bar = menuBarBox(frame);
  if (bar.h == 0) return;
  color(kDialogBackground);
  fl_rectf(bar.x, bar.y, bar.w, bar.h);
  color(kShadow);
  fl_line(bar.x, bar.y + bar.h - 1, bar.x + bar.w - 1, bar.y + bar.h - 1);
  view::MenuMode mode = view::menuMode();
  const auto* items = menuItemsOf(frame.handle);
  if (items == nullptr) return;
  FontChoice f = systemFont();
  useFont(f);
  for (auto& [id, box] : menuBarItems(frame)) {
    const MenuItem* item = findItem(*items, id);
    if (item == nullptr) continue;
    // A highlight level below 0 means the bar itself. The head of the first open pull-down also
    // stays lit while the highlight is further down in the menus.
    bool lit =
        mode.frame == frame.handle && ((mode.highlightedLevel < 0 && mode.highlighted == id) ||
                                       (!mode.openSubmenus.empty() && mode.openSubmenus.front() == id));
    if (lit) {
      color(kHighlight);
      fl_rectf(box.x, box.y + 1, box.w, box.h - 2);
    }
    // Disabled wins over lit: such an item keeps its grey text even on the highlight.
    color((item->attribute & MIA_DISABLED) ? kDisabledText : lit ? kHighlightText : kText);
    drawMnemonicText(item->text, box.x + scaled(6), box.y + (box.h + fl_height()) / 2 - fl_descent());
  }
}

}  // namespace

// Needed whenever a window's bitmap changes or its handle goes: the map knows only the handle and
// would go on showing the old picture.
void forgetBitmap(HWND hwnd) {
  gBitmaps.erase(hwnd);
}

// Two thirds of the height, but at least 12 scaled pixels and at most half the control. At scale
// 1, a control of 100 by 24 gets 16, and one of 20 by 24 gets 10.
int spinArrowWidth(const Box& b) {
  return std::min(b.w / 2, std::max(scaled(12), b.h * 2 / 3));
}

// Points into the core's own record, so it is looked up anew for each use rather than kept. Null
// when the frame or its menu is gone.
const std::vector<MenuItem>* menuItemsOf(HWND frame) {
  const Window* f = view::window(frame);
  const Window* menu = f ? view::window(f->menu) : nullptr;
  return menu ? &menu->menuItems : nullptr;
}

// Searches depth first. A submenu's head comes before anything inside it, so when head 5 contains
// an item 5, the head is found, which the pull-downs need for its items. Plain items of a level
// are tried only after all its submenus.
const MenuItem* findItem(const std::vector<MenuItem>& items, USHORT id) {
  for (const MenuItem& item : items) {
    if (item.id == id && (item.style & MIS_SUBMENU)) return &item;
    if (const MenuItem* inner = findItem(item.submenu, id)) return inner;
  }
  for (const MenuItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// The one layout of the bar, worked out anew at each call; drawing, hit tests and the placing of
// pull-downs all use it and so agree. At scale 1, a first label 30 wide has its box at 2 from the
// bar's left, 42 wide, and the next starts at 44. It leaves the system font chosen.
std::vector<std::pair<USHORT, Box>> menuBarItems(const Window& frame) {
  std::vector<std::pair<USHORT, Box>> out;
  Box bar = menuBarBox(frame);
  const auto* items = menuItemsOf(frame.handle);
  if (bar.h == 0 || items == nullptr) return out;
  useFont(systemFont());
  int x = bar.x + scaled(2);
  for (const MenuItem& item : *items) {
    std::string label = withoutMnemonic(item.text);
    int w = int(fl_width(label.c_str())) + 2 * scaled(6);
    out.push_back({item.id, Box{x, bar.y, w, bar.h}});
    x += w;
  }
  return out;
}

// One row height for drawing, sizing and finding the item under the pointer. It also leaves the
// system font chosen, which matters to a caller measuring in another.
int pullDownItemHeight() {
  useFont(systemFont());
  return fl_height() + scaled(6);
}

void pullDownSize(const std::vector<MenuItem>& items, int& w, int& h) {
  useFont(systemFont());
  int widest = 0;
  for (const MenuItem& item : items)
    widest = std::max(widest, int(fl_width(withoutMnemonic(item.text).c_str())));
  // The 40 covers the 18 before the text, where the check mark goes, and the space after it for
  // the submenu arrow.
  w = widest + scaled(40);
  // The 2 is the frame's top and bottom pixel: five rows of 20 make 102, and drawPullDown starts
  // its rows at 1.
  h = std::max(1, int(items.size()) * pullDownItemHeight() + 2);
}

void drawPullDown(const PullDown& pd) {
  const auto* items = menuItemsOf(pd.frame());
  const MenuItem* head = items ? findItem(*items, pd.submenuId()) : nullptr;
  Box all{0, 0, pd.w(), pd.h()};
  logWindowDrawn();
  raisedBox(all, false);
  if (head == nullptr) return;
  view::MenuMode mode = view::menuMode();
  useFont(systemFont());
  int ih = pullDownItemHeight();
  int y = 1;
  // This pull-down's place among the open ones: its highlighted item, and
  // the head of the next one, are drawn lit.
  const auto at = std::find(mode.openSubmenus.begin(), mode.openSubmenus.end(), pd.submenuId());
  // With 10 and 20 open, pull-down 10 is level 0 and its nextHead is 20. One that is no longer
  // open gets the list's length as its level, and nextHead is 0.
  const int level = int(at - mode.openSubmenus.begin());
  const USHORT nextHead =
      level + 1 < int(mode.openSubmenus.size()) ? mode.openSubmenus[size_t(level) + 1] : 0;
  for (const MenuItem& item : head->submenu) {
    // A separator takes a full row, which lets PullDown::itemAt find a row by plain division.
    if (item.style & MIS_SEPARATOR) {
      color(kShadow);
      fl_line(scaled(4), y + ih / 2 - 1, pd.w() - scaled(5), y + ih / 2 - 1);
      color(kLight);
      fl_line(scaled(4), y + ih / 2, pd.w() - scaled(5), y + ih / 2);
    } else {
      // The level is compared too, as an item in another open pull-down may have the same id;
      // likewise the next head must be a submenu, so that a plain item sharing its id stays unlit.
      bool lit = (level == mode.highlightedLevel && item.id == mode.highlighted) ||
                 (nextHead && item.id == nextHead && (item.style & MIS_SUBMENU));
      if (lit) {
        color(kHighlight);
        fl_rectf(2, y, pd.w() - 4, ih);
      }
      bool disabled = item.attribute & MIA_DISABLED;
      color(disabled ? kDisabledText : lit ? kHighlightText : kText);
      int baseline = y + (ih + fl_height()) / 2 - fl_descent();
      drawMnemonicText(item.text, scaled(18), baseline);
      if (item.attribute & MIA_CHECKED) fl_draw("\xE2\x9C\x93", scaled(5), baseline);
      if (item.style & MIS_SUBMENU) {
        int ax = pd.w() - scaled(12), ay = y + ih / 2, s = scaled(4);
        fl_polygon(ax, ay - s, ax, ay + s, ax + s, ay);
      }
    }
    y += ih;
  }
}

void drawTopLevel(TopWindow& top) {
  const Window* f = view::window(top.hwnd());
  logWindowDrawn();
  color(kDialogBackground);
  fl_rectf(0, 0, top.w(), top.h());
  // The background is already filled, so a window whose record is gone shows plain grey rather
  // than old pixels.
  if (f == nullptr) return;
  drawMenuBar(*f);
  drawChildren(*f);
}

// Returns the deepest visible window at a point, or 0. The point is passed down unchanged, as the
// boxes are in the top-level's coordinates, and the first child that matches is the front one.
HWND windowAt(HWND topLevel, int x, int y) {
  const Window* w = view::window(topLevel);
  if (w == nullptr) return 0;
  for (HWND child : w->children) {
    const Window* c = view::window(child);
    if (c == nullptr || !(c->style & WS_VISIBLE) || c->kind == WindowKind::Menu) continue;
    // A group box is only a frame around its siblings; if it counted, it could take the clicks
    // meant for the controls inside it.
    if (c->kind == WindowKind::Static && (c->style & 0x000F) == SS_GROUPBOX) continue;
    if (!boxOf(child).contains(x, y)) continue;
    HWND inner = windowAt(child, x, y);
    return inner ? inner : child;
  }
  return 0;
}

void FltkBackend::fillRect(HWND hwnd, const RECTL& rect, RgbColor color) {
  Box b = boxOf(hwnd);
  const core::Window* w = view::window(hwnd);
  if (w == nullptr) return;
  int x0 = b.x + int(rect.xLeft), x1 = b.x + int(rect.xRight);
  // The core counts y up from the window's bottom, the screen down from its top. In a window 100
  // high, yBottom 10 and yTop 30 become rows 70 to 90 below the box's top.
  int y0 = b.y + int(w->cy - rect.yTop), y1 = b.y + int(w->cy - rect.yBottom);
  // The parameter hides the helper named color here, so the toolkit is called directly.
  fl_color(rgbColor(color));
  fl_rectf(x0, y0, x1 - x0, y1 - y0);
}

// Each cast keeps one byte, so bits above the 24 of the colour are dropped.
unsigned rgbColor(RgbColor c) {
  return fl_rgb_color(uchar(c >> 16), uchar(c >> 8), uchar(c));
}

}  // namespace platform::fltk
