// Reading directories for name completion.
#include "platform/filesys/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Callers only tell a directory they may read from one they may not.
APIRET errorOfOpen(int error) {
  return error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
}

// What a name is, followed through links.  The directory's own type field
// answers for most names without a call; links and file systems that give
// no type are asked.
void classify(int dirFd, const dirent* d, bool checkExecutable, DirectoryEntry& entry) {
  bool regular = d->d_type == DT_REG;
  entry.isDirectory = d->d_type == DT_DIR;
  if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
    struct stat status;
    if (fstatat(dirFd, d->d_name, &status, 0) != 0) return;  // a dangling link is neither
    regular = S_ISREG(status.st_mode);
    entry.isDirectory = S_ISDIR(status.st_mode);
  }
  if (regular && checkExecutable) entry.isExecutable = faccessat(dirFd, d->d_name, X_OK, AT_EACCESS) == 0;
}

}  // namespace

APIRET readDirectoryEntries(const char* path, bool checkExecutable, std::vector<DirectoryEntry>* entries) {
  entries->clear();
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errorOfOpen(errno);
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    (void)close(fd);  // opened for reading only: nothing to lose
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  while (const dirent* d = readdir(dir)) {
    if (d->d_name[0] == '.' && (d->d_name[1] == '\0' || (d->d_name[1] == '.' && d->d_name[2] == '\0')))
      continue;
    DirectoryEntry entry;
    entry.name = d->d_name;
    classify(fd, d, checkExecutable, entry);
    entries->push_back(std::move(entry));
  }
  (void)closedir(dir);  // read only: a failing close loses nothing
  return NO_ERROR;
}

bool queryDirectoryTime(const char* path, int64_t* nanoseconds) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  *nanoseconds = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return true;
}

}  // namespace platform
