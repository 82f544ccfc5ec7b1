#include "files/program_directory.h"

#include <cstring>
#include <string>

#include "platform/module_name.h"
#include "platform/system_services.h"

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

bool buildProgramFilePath(const char* modulePath, const char* baseName, const char* extension,
                          char (&path)[CCHMAXPATH]) {
  path[0] = '\0';
  // The module name is queried into a buffer of CCHMAXPATH bytes; nothing
  // beyond that can belong to it.
  const std::string module(modulePath, strnlen(modulePath, CCHMAXPATH));

  const size_t driveLength = module.size() >= 2 && module[1] == ':' ? 2 : 0;
  const size_t lastSeparator = module.find_last_of("\\/");
  const std::string directory = lastSeparator == std::string::npos || lastSeparator < driveLength
                                    ? std::string()
                                    : module.substr(driveLength, lastSeparator + 1 - driveLength);

  std::string result;
  if (driveLength > 0) {
    result += module[0];
    result += ':';
  }
  result += directory;
  if (!directory.empty() && !isSeparator(directory.back())) result += '\\';
  result += baseName;
  if (*extension != '\0' && *extension != '.') result += '.';
  result += extension;

  if (result.size() >= CCHMAXPATH) return false;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return true;
}

bool programFilePath(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]) {
  char module[CCHMAXPATH];
  if (DosQueryModuleName(0, sizeof module, module) != NO_ERROR &&
      platform::queryInvocationPath(sizeof module, module) != NO_ERROR) {
    path[0] = '\0';
    return false;
  }
  return buildProgramFilePath(module, baseName, extension, path);
}
