/*
 * Sorts a program into graphical or text by asking the desktop entries first, and only when they
 * have no answer (a negative value) by matching the names of its needed libraries against a fixed
 * list of display library prefixes.
 */
#include "platform/session/program_kind.h"

#include "platform/session/desktop_entries.h"
#include "platform/session/elf_reader.h"

namespace platform {

bool isDisplayLibrary(const std::string& soname) {
  static const char* const prefixes[] = {
      "libX11.so",    "libX11-xcb.so",        "libxcb.so",        "libxcb-",          "libXt.so",
      "libXm.so",     "libwayland-client.so", "libgtk-",          "libgdk-",          "libSDL2-",
      "libSDL-",      "libglfw.so",           "libfltk",          "libwx_gtk",        "libQt5Gui.so",
      "libQt6Gui.so", "libQtGui.so",          "libQt5Widgets.so", "libQt6Widgets.so", "libQtWidgets.so"};
  // A match counts only at the start of the name: libgtk-3.so.0 fits "libgtk-" whatever version
  // follows.
  for (const char* prefix : prefixes)
    if (soname.rfind(prefix, 0) == 0) return true;
  return false;
}

ProgramKind programKind(const std::string& path) {
  const int fromDesktop = desktopEntryKind(path);
  if (fromDesktop >= 0) return fromDesktop == 1 ? ProgramKind::Graphical : ProgramKind::Text;
  for (const std::string& library : neededLibraries(path))
    if (isDisplayLibrary(library)) return ProgramKind::Graphical;
  return ProgramKind::Text;
}

}  // namespace platform
