// What the help manager has shown, for the tests and for anything that wants
// to know without a viewer window.  The help calls themselves are declared in
// platform/pm_help.h.
#pragma once

#include <string>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

struct ShownHelpPanel {
  HWND instance;
  USHORT id;
  std::string title;
  std::string text;
};

// A help request that found no panel: the panel id asked for (0 when a
// panel was asked for by name, which this help manager does not offer).
struct HelpPanelError {
  HWND instance;
  USHORT id;
};

// The most recent panels shown and failed requests, oldest first; each list
// keeps the last helpRecordLimit entries.
const std::vector<ShownHelpPanel>& shownHelpPanels();
const std::vector<HelpPanelError>& helpPanelErrors();
void clearHelpRecords();
inline constexpr size_t helpRecordLimit = 64;

}  // namespace platform
