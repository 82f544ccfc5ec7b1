// A record of every text the backend draws, for the desktop tests alone: when
// TARVO_TEXT_LOG names a file, each run of text drawn is written there with
// the box it takes, the clip it is drawn under and its window's interior on
// the screen, beside the texts the core asked each window to show.  A test
// then tells from the record, exactly and under any window manager, whether
// a text shows whole (scripts/text_log.sh reads it); OCR of the pixels only
// tells that it shows at all.  Without the variable nothing of this runs.
//
// The runs are caught at the toolkit's graphics driver, through which every
// text goes: the backend's own drawing and that of the toolkit's widgets in
// the file dialog and the help viewer alike.
#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backends/fltk/fltk_internal.h"

namespace platform::fltk {
namespace {

std::FILE* gTextLog = nullptr;

// A text on one line of the record: its tabs and line ends as blanks.
std::string oneLine(const char* text, size_t n) {
  std::string s(text, n);
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// The window being drawn: its X id, its title and its interior on the screen
// as the X server has it, "id\ttitle\tx y w h".  The server is asked, not
// the toolkit, whose idea of the size may lag behind a window manager's.
std::string currentWindowFields() {
  Fl_Window* win = Fl_Window::current();
  if (win == nullptr || !win->shown()) return "0\t\t0 0 0 0";
  ::Window xid = fl_xid(win);
  ::Window root, child;
  int x = 0, y = 0, rx = 0, ry = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(fl_display, xid, &root, &x, &y, &w, &h, &border, &depth) ||
      !XTranslateCoordinates(fl_display, xid, root, 0, 0, &rx, &ry, &child))
    w = h = 0;
  char geometry[96];
  std::snprintf(geometry, sizeof geometry, "%d %d %u %u", rx, ry, w, h);
  const char* title = win->label();
  return std::to_string(xid) + "\t" + oneLine(title ? title : "", title ? std::strlen(title) : 0) + "\t" +
         geometry;
}

void writeRecord(const std::string& line) {
  std::fputs(line.c_str(), gTextLog);
  std::fputc('\n', gTextLog);
  std::fflush(gTextLog);
}

// The display's driver, which also writes down each run of text: the box
// from its baseline start, its width and the font's height, and the
// bounding box of the clip in force ("none" without one), in the window's
// coordinates.
class TextLoggingDriver : public Fl_Xlib_Graphics_Driver {
 public:
  using Fl_Xlib_Graphics_Driver::draw;
  void draw(const char* str, int n, int x, int y) override {
    if (n > 0) logRun(str, n, x, y);
    Fl_Xlib_Graphics_Driver::draw(str, n, x, y);
  }

 private:
  void logRun(const char* str, int n, int x, int y) {
    const int width = int(std::ceil(Fl_Xlib_Graphics_Driver::width(str, n)));
    const int height = Fl_Xlib_Graphics_Driver::height();
    const int top = y - (height - Fl_Xlib_Graphics_Driver::descent());
    char box[160];
    int at = std::snprintf(box, sizeof box, "%d %d %d %d\t", x, top, width, height);
    Fl_Region clip = fl_clip_region();
    if (clip) {
      XRectangle r;
      XClipBox(clip, &r);
      std::snprintf(box + at, sizeof box - size_t(at), "%d %d %d %d", r.x, r.y, r.width, r.height);
    } else {
      std::snprintf(box + at, sizeof box - size_t(at), "none");
    }
    writeRecord("run\t" + currentWindowFields() + "\t" + box + "\t" + oneLine(str, size_t(n)));
  }
};

}  // namespace

void startTextLogWhenAsked() {
  const char* path = std::getenv("TARVO_TEXT_LOG");
  if (path == nullptr || *path == '\0') return;
  // Appended to: a test may start the program more than once.
  gTextLog = std::fopen(path, "ae");
  if (gTextLog == nullptr) return;
  // Never destroyed: the toolkit may draw while the program ends.
  static TextLoggingDriver* driver = new TextLoggingDriver;
  Fl_Display_Device* display = Fl_Display_Device::display_device();
  display->driver(driver);
  display->set_current();
}

void logWindowDrawn() {
  if (gTextLog) writeRecord("pass\t" + currentWindowFields());
}

void logTextAsked(std::string_view text) {
  if (gTextLog && !text.empty())
    writeRecord("ask\t" + currentWindowFields() + "\t" + oneLine(text.data(), text.size()));
}

}  // namespace platform::fltk
