/*
 * Returns the program's resources unless another module is set; only its pointer is kept, and null
 * restores the default.
 */
#include "platform/resources.h"

namespace platform {
namespace {
const ResourceModule* overrideModule = nullptr;
}

void setProgramResourceModule(const ResourceModule* module) {
  overrideModule = module;
}

const ResourceModule& programResourceModule() {
  return overrideModule ? *overrideModule : programResources();
}

}  // namespace platform
