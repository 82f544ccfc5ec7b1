/*
 * Answers from the environment as it stands at each call, with the system's own settings as the
 * fallback.
 */
#include "platform/session/search_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string programSearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  const size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  // confstr counts the ending NUL in size, so the string gives up its last byte.
  path.resize(size - 1);
  return path;
}

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "";
}

}  // namespace platform
