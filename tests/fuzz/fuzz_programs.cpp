// Random bytes as a program file the session service looks into before it
// starts it: the ELF reader (the dynamic section's libraries, whether the
// kernel loads the header) and the check of what exec would say (a script's
// interpreter line, a format registered with the kernel).  Nothing is
// started.  Besides the sanitizers: a library name is a name, and the code
// given is one of those a start reports.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/api/os2_types.h"
#include "platform/session/elf_reader.h"
#include "platform/session/script_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::ScratchDirectory scene;
  const std::string program = scene.path + "/program";
  fuzz_support::writeFile(program, data, size, 0755);

  for (const std::string& library : platform::neededLibraries(program))
    require(library.find('\0') == std::string::npos, "a library name with a NUL in it");
  (void)platform::isLoadableElf(data, size);

  const APIRET code = platform::executableFormatError(program, scene.path);
  const APIRET codes[] = {NO_ERROR,
                          ERROR_FILE_NOT_FOUND,
                          ERROR_PATH_NOT_FOUND,
                          ERROR_TOO_MANY_OPEN_FILES,
                          ERROR_ACCESS_DENIED,
                          ERROR_NOT_ENOUGH_MEMORY,
                          ERROR_BAD_FORMAT,
                          ERROR_BAD_EXE_FORMAT,
                          ERROR_INVALID_PARAMETER,
                          ERROR_FILENAME_EXCED_RANGE,
                          ERROR_GEN_FAILURE};
  require(std::find(std::begin(codes), std::end(codes), code) != std::end(codes),
          "a code exec could not give");
  return 0;
}
