#include "files/program_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/api/system_services.h"
#include "platform/filesys/base_directory.h"
#include "platform/filesys/file_system_calls.h"
#include "platform/filesys/module_name.h"

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The directory part of a path built by buildProgramFilePath, without its
// final separator ("/" for the root); "." when the path names none.
std::string directoryOf(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  if (last == std::string::npos) return ".";
  return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

// Whether this user can make and replace files in the directory, as the safe
// replacement of a file needs (a new file beside it, then a rename).
bool userCanWrite(const std::string& directory) {
  return platform::fileSystemCalls().faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool exists(const std::string& path) {
  struct stat status;
  return platform::fileSystemCalls().fstatat(AT_FDCWD, path.c_str(), &status, 0) == 0;
}

bool storeFitting(const std::string& text, char (&path)[CCHMAXPATH]) {
  path[0] = '\0';
  if (text.size() >= CCHMAXPATH) return false;
  std::memcpy(path, text.c_str(), text.size() + 1);
  return true;
}

// The packaged install's program directory, relative to a prefix, or empty.
std::string installedDefaultsDirectory;

// Whether the program's directory ends, at a separator, in the packaged
// install's place.
bool holdsInstalledDefaults(const std::string& directory) {
  std::string installed = installedDefaultsDirectory;
  while (!installed.empty() && installed.back() == '/') installed.pop_back();
  const size_t start = installed.find_first_not_of('/');
  if (start == std::string::npos) return false;
  installed = "/" + installed.substr(start);
  return directory.size() >= installed.size() &&
         directory.compare(directory.size() - installed.size(), installed.size(), installed) == 0;
}

bool keptBesideProgram(const std::string& directory) {
  return !holdsInstalledDefaults(directory) && userCanWrite(directory);
}

enum class Purpose { reading, proposing, writing };

bool programFileFor(Purpose purpose, const char* baseName, const char* extension, char (&path)[CCHMAXPATH]) {
  if (!programFilePath(baseName, extension, path)) return false;
  const std::string besideProgram(path);
  if (keptBesideProgram(directoryOf(besideProgram))) return true;

  const std::string configDirectory = userConfigDirectory();
  if (configDirectory.empty()) {
    // Nowhere else to go: the file beside the program, whose save then fails
    // and says so.  A packaged install's defaults are read but never
    // written, also by a user (root) who could: no file to write at all.
    if (purpose == Purpose::reading || !holdsInstalledDefaults(directoryOf(besideProgram))) return true;
    path[0] = '\0';
    return false;
  }
  const std::string name = besideProgram.substr(besideProgram.find_last_of("\\/") + 1);
  const std::string inConfig = configDirectory + "/" + name;
  if (purpose == Purpose::reading) {
    if (!exists(inConfig)) return true;
    return storeFitting(inConfig, path);
  }
  if (!storeFitting(inConfig, path)) return false;
  if (purpose == Purpose::proposing) return true;
  // A directory that cannot be made makes the open for writing fail, and
  // the save says so.
  (void)platform::makeDirectories(configDirectory);
  return true;
}

}  // namespace

bool buildProgramFilePath(const char* modulePath, const char* baseName, const char* extension,
                          char (&path)[CCHMAXPATH]) {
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
  return storeFitting(result, path);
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

std::string userConfigDirectory() {
  return platform::userBaseDirectory("XDG_CONFIG_HOME", ".config");
}

bool programFileToRead(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]) {
  return programFileFor(Purpose::reading, baseName, extension, path);
}

bool programFileToWrite(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]) {
  return programFileFor(Purpose::writing, baseName, extension, path);
}

bool programFileToPropose(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]) {
  return programFileFor(Purpose::proposing, baseName, extension, path);
}

std::string settingsDirectory() {
  char path[CCHMAXPATH];
  if (!programFileToPropose("TARVO", ".CFG", path)) return std::string();
  return directoryOf(path);
}

bool prepareDirectoryToSave(const std::string& path) {
  const std::string configDirectory = userConfigDirectory();
  if (configDirectory.empty() || directoryOf(path) != configDirectory) return true;
  if (settingsDirectory() != configDirectory) return true;
  return platform::makeDirectories(configDirectory);
}

void keepInstalledDefaultsIn(const char* installedDirectory) {
  installedDefaultsDirectory = installedDirectory == nullptr ? "" : installedDirectory;
}
