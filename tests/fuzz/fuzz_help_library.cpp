// Random bytes as the help library ("TARVO.HLP", which anyone who can write
// the program's directory or the HELP path can replace).  Besides the
// sanitizers: a library read is one the format allows (ids unique and in
// range, titles there, no NUL, each panel within its bound and without
// trailing blank lines), failure leaves the caller's library as it was, and
// a library written out again in the format reads back the same.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/window/help_library.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::require;

// Every line ends in "\r\n", so that a carriage return the reader kept at the
// end of a line survives the one it takes off.
std::string written(const platform::HelpLibrary& library) {
  std::string text = "@help-library 1\r\n";
  for (const platform::HelpPanel& panel : library.panels) {
    text += "@panel " + std::to_string(panel.id) + " " + panel.title + "\r\n";
    if (panel.text.empty()) continue;
    std::string_view rest = panel.text;
    for (;;) {
      const size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      if (line.starts_with('@')) text += '@';
      text.append(line);
      text += "\r\n";
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::HelpLibrary library;
  library.panels.push_back({7, "kept", "kept"});
  const platform::HelpLibraryResult result = platform::parseHelpLibrary(text, library);
  if (result != platform::HelpLibraryResult::Ok) {
    require(library.panels.size() == 1 && library.panels[0].title == "kept",
            "a failed read changed the library");
    return 0;
  }
  std::set<USHORT> ids;
  for (const platform::HelpPanel& panel : library.panels) {
    require(panel.id >= 1 && ids.insert(panel.id).second, "a panel id out of range or twice");
    require(!panel.title.empty() && panel.title.find('\n') == std::string::npos, "a panel without a title");
    require(panel.text.size() <= platform::maxHelpPanelBytes, "a panel over its bound");
    require(panel.text.empty() || panel.text.back() != '\n', "a panel that ends in a blank line");
    require((panel.title + panel.text).find('\0') == std::string::npos, "a NUL in a panel");
    require(platform::findHelpPanel(library, panel.id) == &panel, "a panel not found by its id");
  }
  const std::string again = written(library);
  if (again.size() > platform::maxHelpLibraryBytes) return 0;
  platform::HelpLibrary reread;
  require(platform::parseHelpLibrary(again, reread) == platform::HelpLibraryResult::Ok,
          "a library written again does not read");
  require(reread.panels.size() == library.panels.size(), "a library written again has other panels");
  for (size_t i = 0; i < reread.panels.size(); ++i)
    require(reread.panels[i].id == library.panels[i].id &&
                reread.panels[i].title == library.panels[i].title &&
                reread.panels[i].text == library.panels[i].text,
            "a panel changed on its way");
  return 0;
}
