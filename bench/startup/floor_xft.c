/* The least a launcher that shows text pays: the window of the Xlib floor,
 * and an Xft font opened before the map, with which one line of text is
 * drawn on every expose. */
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  Colormap colormap = DefaultColormap(display, screen);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400, 60, 1,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, "floor");
  XSelectInput(display, window, ExposureMask | KeyPressMask);

  XftFont* font = XftFontOpenName(display, screen, "sans-10");
  XftDraw* draw = XftDrawCreate(display, window, visual, colormap);
  XftColor black;
  if (font == NULL || draw == NULL || !XftColorAllocName(display, visual, colormap, "black", &black))
    return 1;

  XMapWindow(display, window);
  XFlush(display);
  static const char text[] = "Run a program: type its command and press Enter";
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XftDrawStringUtf8(draw, &black, font, 8, 8 + font->ascent, (const FcChar8*)text, sizeof text - 1);
      XFlush(display);
    }
  }
}
