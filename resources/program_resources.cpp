// Stands in for the program's resource tables until they are written: an
// empty module.
#include "platform/resources.h"

namespace platform {

const ResourceModule& programResources() {
  static const ResourceModule empty{nullptr, 0, nullptr, 0, nullptr, 0};
  return empty;
}

}  // namespace platform
