// Fonts: the system font, a window's PP_FONTNAMESIZE as an FLTK face and
// size at the screen's resolution, and the width of a text in it.
#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/code_page_text.h"

namespace platform::fltk {

FontChoice systemFont() {
  return FontChoice{FL_HELVETICA, scaled(12)};
}

FontChoice fontOf(HWND hwnd) {
  view::FontRequest f = view::font(hwnd);
  if (f.points <= 0) return systemFont();
  int face = FL_HELVETICA;
  std::string name = f.face;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (name.find("courier") != std::string::npos) face = FL_FREE_FONT;
  if (name.find("times") != std::string::npos) face = FL_TIMES;
  if (name.find("bold") != std::string::npos) face = face == FL_FREE_FONT ? FL_FREE_FONT + 1 : face + FL_BOLD;
  // Points at the screen's resolution.
  int size = std::max(4, int(f.points * 96.0 * gScale / 72.0 + 0.5));
  return FontChoice{face, size};
}

LONG FltkBackend::textWidth(HWND hwnd, std::string_view text) {
  FontChoice f = fontOf(hwnd);
  fl_font(f.face, f.size);
  const std::string shown = utf8TextOf(text);  // as drawn: a code page 850 text in UTF-8
  return LONG(fl_width(shown.data(), int(shown.size())) + 0.5);
}

}  // namespace platform::fltk
