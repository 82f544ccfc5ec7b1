#include "launch/quick_pick.h"

#include <cstring>

#include "launch/session_request.h"
#include "platform/api/run_state.h"
#include "platform/api/session_manager.h"

QuickPickTable quickPickTable;

namespace {
const bool quickPickTableResets = platform::registerRunStateReset([] { quickPickTable = QuickPickTable{}; });
}  // namespace

QuickPickEntry& quickPickEntry(int k) {
  return quickPickTable.entries[k - 1];
}

std::string fieldText(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

USHORT sessionTypeForAppType(LONG appType) {
  switch (appType) {
    case 0:
      return SSF_TYPE_PM;
    case 1:
      return SSF_TYPE_VDM;
    case 2:
      return SSF_TYPE_WINDOWEDVDM;
    default:
      return SSF_TYPE_DEFAULT;
  }
}

void launchQuickPickEntry(LONG k) {
  if (k < 1 || k > QUICKPICK_ENTRIES) return;
  const QuickPickEntry& entry = quickPickEntry(k);
  // Copies, so that a field that fills its width still ends in a NUL.
  const std::string title = fieldText(entry.caption, sizeof entry.caption);
  const std::string name = fieldText(entry.pathName, sizeof entry.pathName);
  const std::string inputs = fieldText(entry.arguments, sizeof entry.arguments);
  (void)launchSession(title.c_str(), name.c_str(), inputs.c_str(), sessionTypeForAppType(entry.appType),
                      "DosStartSession ERROR %d");
}
