#include "platform/filesys/home_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string userHomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return home;
}

std::string withHomeExpanded(const std::string& typed) {
  if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && typed[1] != '/')) return typed;
  std::string home = userHomeDirectory();
  if (home.empty()) return typed;
  // "~/" on a home of "/" is "/", not "//".
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  if (typed.size() == 1) return home;
  return (home == "/" ? std::string() : home) + typed.substr(1);
}

}  // namespace platform
