// DosQueryModuleName over /proc/self/exe, and the path the program was
// started by, for when that is not available.
#include "platform/filesys/module_name.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/api/system_services.h"

namespace platform {
namespace {

std::optional<ModuleNameOverride>& installedOverride() {
  static std::optional<ModuleNameOverride> moduleName;
  return moduleName;
}

// Copies the whole text with its NUL, or nothing: a path that does not fit is
// never cut into the name of some other file.
APIRET storePath(const std::string& path, ULONG cbName, PCHAR pch) {
  if (pch == nullptr || cbName == 0) return ERROR_INVALID_PARAMETER;
  pch[0] = '\0';
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  if (path.size() >= cbName) return ERROR_FILENAME_EXCED_RANGE;
  std::memcpy(pch, path.c_str(), path.size() + 1);
  return NO_ERROR;
}

}  // namespace

void overrideModuleName(const ModuleNameOverride* moduleName) {
  if (moduleName) {
    installedOverride() = *moduleName;
  } else {
    installedOverride().reset();
  }
}

// The first word of /proc/self/cmdline, or an empty text when it cannot be
// read; a word longer than any path is cut there.
static std::string firstCommandLineWord() {
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string word;
  char piece[PATH_MAX];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const char* end = static_cast<const char*>(std::memchr(piece, '\0', size_t(got)));
    word.append(piece, end ? size_t(end - piece) : size_t(got));
    if (end || word.size() >= PATH_MAX) break;
  }
  (void)::close(fd);  // read-only
  return word;
}

APIRET resolveInvocationPath(const std::string& first, ULONG cbName, PCHAR pch) {
  // A bare name was found on the search path, not in the current directory:
  // where it lies is not known here.
  if (first.find('/') == std::string::npos) return storePath({}, cbName, pch);
  // Through links and against the current directory to the file itself, so
  // that a link's directory is not taken for the program's.
  char resolved[PATH_MAX];
  if (realpath(first.c_str(), resolved) == nullptr) return storePath({}, cbName, pch);
  return storePath(resolved, cbName, pch);
}

APIRET queryInvocationPath(ULONG cbName, PCHAR pch) {
  // The first argument as the process was given it, whoever owns main's argv.
  return resolveInvocationPath(firstCommandLineWord(), cbName, pch);
}

}  // namespace platform

APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
  // On any failure the buffer holds an empty text, never part of a path.
  if (pch != nullptr && cbName > 0) pch[0] = '\0';
  // Only the program's own module exists here; it has no handle of its own.
  if (hmod != 0) return ERROR_INVALID_HANDLE;
  const auto& moduleName = platform::installedOverride();
  if (moduleName) {
    if (moduleName->fails) return ERROR_INVALID_HANDLE;
    return platform::storePath(moduleName->path, cbName, pch);
  }
  char link[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", link, sizeof link);
  if (length < 0 || static_cast<size_t>(length) >= sizeof link) {
    return length < 0 && errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  }
  return platform::storePath(std::string(link, static_cast<size_t>(length)), cbName, pch);
}
