/*
 * Works out the program's own directory from an environment variable or the home directory, and
 * creates a path level by level through the replaceable fileSystemCalls.
 */
#include "platform/filesys/base_directory.h"

#include <cerrno>
#include <cstdlib>

#include "platform/filesys/file_system_calls.h"
#include "platform/filesys/home_directory.h"

namespace platform {

std::string userBaseDirectory(const char* variable, const char* defaultUnderHome) {
  const char* base = std::getenv(variable);
  // The convention ignores a relative value.
  if (base != nullptr && base[0] == '/') return std::string(base) + "/tarvo";
  const std::string home = userHomeDirectory();
  if (home.empty()) return {};
  return home + "/" + defaultUnderHome + "/tarvo";
}

bool makeDirectories(const std::string& directory) {
  // Searching from 1 skips the root slash: "/a/b" makes "/a", then "/a/b" when find returns npos.
  // Existing levels pass as EEXIST.
  for (size_t end = directory.find('/', 1);; end = directory.find('/', end + 1)) {
    const std::string prefix = directory.substr(0, end);
    if (!prefix.empty() && fileSystemCalls().mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
    if (end == std::string::npos) return true;
  }
}

}  // namespace platform
