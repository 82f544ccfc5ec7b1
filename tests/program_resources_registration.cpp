// The test binary links the program's resources as the program does, and
// registers them before any test creates a window.
#include "resources/program_resources.h"

namespace {

const bool registered = [] {
  platform::registerProgramResources(platform::programResources());
  return true;
}();

}  // namespace
