/*
 * Decodes little-endian help table resources byte by byte, so the data needs no alignment, and
 * hands the entries over only once the end mark is reached.
 */
#include "platform/window/help_table.h"

namespace platform {
namespace {

USHORT u16(const BYTE* p) {
  return USHORT(p[0] | p[1] << 8);
}
ULONG u32(const BYTE* p) {
  return ULONG(u16(p)) | ULONG(u16(p + 2)) << 16;
}

}  // namespace

bool readHelpTable(const BYTE* data, size_t size, std::vector<HelpTableEntry>& entries) {
  entries.clear();
  if (data == nullptr) return false;
  std::vector<HelpTableEntry> found;
  for (size_t at = 0; at <= size && size - at >= 2; at += 8) {
    USHORT window = u16(data + at);
    if (window == 0) {
      entries = std::move(found);
      return true;
    }
    // Checked after the end mark, which needs only its own two bytes: a 10-byte table is one entry
    // and the mark.
    if (size - at < 8) return false;
    found.push_back({window, u32(data + at + 2), u16(data + at + 6)});
  }
  return false;
}

bool readHelpSubtable(const BYTE* data, size_t size, std::vector<HelpSubtableEntry>& entries) {
  entries.clear();
  if (data == nullptr || size < 2) return false;
  size_t words = u16(data);
  if (words < 2) return false;
  // With words = 3 entries start 6 bytes apart, at offsets 2, 8 and 14, and the third word is
  // passed over.
  size_t entrySize = words * 2;
  std::vector<HelpSubtableEntry> found;
  for (size_t at = 2; at <= size && size - at >= 2; at += entrySize) {
    USHORT item = u16(data + at);
    if (item == 0) {
      entries = std::move(found);
      return true;
    }
    if (size - at < entrySize) return false;
    found.push_back({item, u16(data + at + 2)});
  }
  return false;
}

}  // namespace platform
