// The program's binary resources: bitmap 600, pointer 1 and the help tables
// 2500 and 2600, as the byte images the platform's resource formats give.
#pragma once

#include <cstddef>

#include "platform/api/resources.h"

namespace resources {

extern const platform::BinaryResource binaryResources[];
extern const size_t binaryResourceCount;

}  // namespace resources
