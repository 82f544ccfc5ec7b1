/*
 * Turns a program name into the path of a runnable regular file, or into a code telling why there
 * is none. A name holding a slash is checked as the one candidate; other names are tried in the
 * directories of the search path until one passes. Both ways share the same check, whose errno
 * value decides the code.
 */
#include "platform/session/program_lookup.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/session/session_errors.h"

namespace platform {
namespace {

// Why a candidate path cannot be run, as an errno value; 0 when it can.
int checkCandidate(const std::string& path) {
  // PATH_MAX counts the closing null, so a text of exactly that length is already too long.
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  if (access(path.c_str(), X_OK) != 0) return errno;
  return 0;
}

std::string parentDirectory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// With home "/home/u", "bin/x" becomes "/home/u/bin/x"; an empty home stands for the root.
std::string fromHome(const std::string& path, const std::string& home) {
  if (!path.empty() && path[0] == '/') return path;
  return (home.empty() ? std::string("/") : home) + "/" + path;
}

}  // namespace

ProgramLookup lookUpProgram(const std::string& name, const std::string& searchPath, const std::string& home) {
  ProgramLookup result;
  if (name.empty()) {
    result.code = ERROR_FILE_NOT_FOUND;
    return result;
  }
  if (name.size() >= PATH_MAX) {
    result.code = ERROR_FILENAME_EXCED_RANGE;
    return result;
  }

  if (name.find('/') != std::string::npos) {
    result.path = fromHome(name, home);
    const int error = checkCandidate(result.path);
    if (error == ENOENT) {
      // Tell a missing file from a missing directory on the way to it.
      struct stat st;
      const std::string parent = parentDirectory(result.path);
      if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        result.code = ERROR_PATH_NOT_FOUND;
        return result;
      }
    }
    result.code = error == 0 ? NO_ERROR : sessionErrorFromErrno(error);
    return result;
  }

  bool sawUnrunnable = false;
  bool sawTooLong = false;
  size_t start = 0;
  // start may equal the size, which gives an empty last entry; after the last entry it is one past
  // the size and the loop ends.
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    const std::string directory = searchPath.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    const std::string candidate = fromHome(directory, home) + "/" + name;
    const int error = checkCandidate(candidate);
    if (error == 0) {
      result.path = candidate;
      return result;
    }
    if (error == EACCES || error == EPERM) sawUnrunnable = true;
    if (error == ENAMETOOLONG) sawTooLong = true;
  }
  // A file found but refused wins over a name too long, whichever came first on the path.
  result.code =
      sawUnrunnable ? ERROR_ACCESS_DENIED : (sawTooLong ? ERROR_FILENAME_EXCED_RANGE : ERROR_FILE_NOT_FOUND);
  return result;
}

}  // namespace platform
