/*
 * Linear searches of a module's tables; the first match wins, and the result points into the table
 * itself, not to a copy.
 */
#include "platform/api/resources.h"

namespace platform {

const MenuTemplate* findMenuTemplate(const ResourceModule& module, ULONG id) {
  // With a count of 0 the table pointer, null in an empty module, is never read.
  for (size_t i = 0; i < module.menuCount; ++i)
    if (module.menus[i].id == id) return &module.menus[i];
  return nullptr;
}

const DialogTemplate* findDialogTemplate(const ResourceModule& module, ULONG id) {
  for (size_t i = 0; i < module.dialogCount; ++i)
    if (module.dialogs[i].resourceId == id) return &module.dialogs[i];
  return nullptr;
}

const BinaryResource* findBinaryResource(const ResourceModule& module, ULONG type, ULONG id) {
  // Both must match, so entries of different types may share an id.
  for (size_t i = 0; i < module.binaryCount; ++i)
    if (module.binaries[i].type == type && module.binaries[i].id == id) return &module.binaries[i];
  return nullptr;
}

}  // namespace platform
