// The program's own resource module: menu 1, the dialog templates, the
// pointer, the bitmap and the help tables.
#pragma once

#include "platform/api/resources.h"

namespace platform {

const ResourceModule& programResources();

}  // namespace platform
