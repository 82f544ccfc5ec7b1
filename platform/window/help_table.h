// Readers of the platform's help table resources, which map a window's
// resource id and its menu items to help panels.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

struct HelpTableEntry {
  USHORT appWindowId;    // resource id of the window the entry is for
  ULONG subtableId;      // resource id of its help subtable
  USHORT extendedPanel;  // panel shown when no item has help of its own
};

struct HelpSubtableEntry {
  USHORT itemId;
  USHORT panel;
};

// Help table: entries of {USHORT idAppWindow, ULONG idSubTable, USHORT
// idExtPanel}, ended by an idAppWindow of 0.  False, with entries left
// empty, when the end mark is missing or an entry is cut off.
bool readHelpTable(const BYTE* data, size_t size, std::vector<HelpTableEntry>& entries);

// Help subtable: USHORT number of words an entry has (at least 2: item id,
// panel; further words are kept by the format for other uses and skipped
// here), then the entries, ended by an item id of 0.  Same failure rule.
bool readHelpSubtable(const BYTE* data, size_t size, std::vector<HelpSubtableEntry>& entries);

}  // namespace platform
