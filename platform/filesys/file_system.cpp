// Reading files and replacing them safely, over the system calls of
// file_system_calls.h.
#include "platform/filesys/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/filesys/file_system_calls.h"

namespace platform {
namespace {

FileSystemCalls* installedCalls = nullptr;

// Enough for any chain of links a path can take before the kernel itself
// gives up with ELOOP.
constexpr int MAX_LINKS_FOLLOWED = 40;

APIRET errorFromErrno(int error) {
  switch (error) {
    case 0:
      return NO_ERROR;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EIO:
      return ERROR_WRITE_FAULT;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A symbolic link as the final name is followed by our own code only where
// no other user can have put it there or swapped it: the link is the user's
// own (by effective uid), and its directory is neither writable by everyone
// nor sticky.  That is the kernel's protected-symlinks rule made stricter and
// made ours, whatever the sysctl says and for root too: in a shared directory
// such as /tmp another user's link would otherwise send the user's save (and
// a root's) onto any file the user can write.  A link the rule refuses is
// not replaced by a plain file either (in a sticky directory that would fail
// anyway): the save is refused with ERROR_ACCESS_DENIED and the link and its
// target stay as they were.  The links of the directories on the way are the
// kernel's to follow and to judge.  A followed link whose target does not
// exist yet has the file made there, as an open for writing would.
// A group-writable directory is not refused: another member's link is not
// the user's own, and a hard link to one of the user's links needs the
// kernel's protected-hardlinks rule off.
APIRET checkLinkMayBeFollowed(const std::string& link, const struct stat& linkStatus) {
  if (linkStatus.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
  struct stat directory;
  if (fileSystemCalls().fstatat(AT_FDCWD, directoryOf(link).c_str(), &directory, 0) != 0)
    return errorFromErrno(errno);
  if ((directory.st_mode & (S_IWOTH | S_ISVTX)) != 0) return ERROR_ACCESS_DENIED;
  return NO_ERROR;
}

}  // namespace

APIRET resolveSaveTarget(const char* path, std::string* target) {
  if (path == nullptr) return ERROR_INVALID_PARAMETER;
  FileSystemCalls& calls = fileSystemCalls();
  std::string current = path;
  for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
    struct stat status;
    if (calls.fstatat(AT_FDCWD, current.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errorFromErrno(errno);
      *target = current;
      return NO_ERROR;
    }
    if (!S_ISLNK(status.st_mode)) {
      *target = current;
      return NO_ERROR;
    }
    if (APIRET rc = checkLinkMayBeFollowed(current, status); rc != NO_ERROR) return rc;
    char link[4096];
    const ssize_t length = calls.readlink(current.c_str(), link, sizeof link);
    if (length < 0) return errorFromErrno(errno);
    if (static_cast<size_t>(length) >= sizeof link) return ERROR_FILENAME_EXCED_RANGE;
    const std::string text(link, static_cast<size_t>(length));
    if (text.empty()) return ERROR_FILE_NOT_FOUND;
    current = text[0] == '/' ? text : directoryOf(current) + "/" + text;
  }
  return ERROR_PATH_NOT_FOUND;
}

namespace {

void finishWithoutRename(FileReplacement* r) {
  FileSystemCalls& calls = fileSystemCalls();
  if (r->temporary != NO_FILE) {
    // Nothing of value is in it; a failing close cannot lose data.
    (void)calls.close(r->temporary);
    r->temporary = NO_FILE;
  }
  if (!r->temporaryPath.empty()) {
    // A temporary file left behind takes room but harms no data.
    (void)calls.unlink(r->temporaryPath.c_str());
    r->temporaryPath.clear();
  }
}

constexpr char TEMPORARY_PREFIX[] = ".tarvo-";
constexpr size_t TEMPORARY_SUFFIX_LENGTH = 6;  // as mkostemp fills it
constexpr char TEMPORARY_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A fresh name of our form in the directory; mkostemp's letters, so that the
// stale-file rule knows both kinds.
std::string temporaryName(const std::string& directory) {
  unsigned char random[TEMPORARY_SUFFIX_LENGTH];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Only the name's uniqueness depends on it, and the link that uses it
    // refuses a name that exists.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                                   (static_cast<unsigned long long>(getpid()) << 20) ^
                                   static_cast<unsigned long long>(now.tv_sec);
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  std::string name = directory + "/" + TEMPORARY_PREFIX;
  for (unsigned char r : random) name += TEMPORARY_LETTERS[r % (sizeof TEMPORARY_LETTERS - 1)];
  return name;
}

// Removes the temporary files that an earlier save, killed on the way, left
// in the directory.  Only what is plainly ours goes, and only once it is old
// enough that no save still running (ours or another instance's) can own it.
// Best effort: a directory that cannot be read or a file that cannot be
// removed takes nothing from this save.
void removeStaleTemporaries(const std::string& directory) {
  FileSystemCalls& calls = fileSystemCalls();
  std::vector<std::string> names;
  if (calls.listDirectory(directory.c_str(), &names) != 0) return;
  const time_t now = time(nullptr);
  for (const std::string& name : names) {
    if (!isTemporaryFileName(name)) continue;
    const std::string path = directory + "/" + name;
    struct stat status;
    if (calls.fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool ours = S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1 &&
                      (status.st_mode & 07000) == 0;
    if (!ours || now - status.st_mtime < STALE_TEMPORARY_SECONDS) continue;
    (void)calls.unlink(path.c_str());  // left for the next save if it cannot go now
  }
}

// An unnamed file in the directory, or NO_FILE with errno; EOPNOTSUPP and
// the like when the file system (or an older kernel) has none.
FileHandle openUnnamedTemporary(const std::string& directory, mode_t mode) {
  // The link at the commit goes through /proc; without it an unnamed file
  // could never get its name.
  FileSystemCalls& calls = fileSystemCalls();
  if (calls.faccessat(AT_FDCWD, "/proc/self/fd", X_OK, 0) != 0) {
    errno = EOPNOTSUPP;
    return NO_FILE;
  }
  return calls.open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

bool unnamedFilesUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOTDIR;
}

// Gives the unnamed temporary file a name of our form beside the target.
bool linkUnnamedTemporary(FileReplacement* r) {
  FileSystemCalls& calls = fileSystemCalls();
  const std::string self = "/proc/self/fd/" + std::to_string(r->temporary);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporaryName(directoryOf(r->targetPath));
    if (calls.linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      r->temporaryPath = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

FileSystemCalls& fileSystemCalls() {
  static FileSystemCalls real;
  return installedCalls ? *installedCalls : real;
}

void setFileSystemCalls(FileSystemCalls* calls) {
  installedCalls = calls;
}

int FileSystemCalls::open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int FileSystemCalls::mkostemp(char* pathTemplate, int flags) {
  return ::mkostemp(pathTemplate, flags);
}
ssize_t FileSystemCalls::read(int fd, void* buffer, size_t size) {
  return ::read(fd, buffer, size);
}
ssize_t FileSystemCalls::write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int FileSystemCalls::fstat(int fd, struct stat* status) {
  return ::fstat(fd, status);
}
int FileSystemCalls::fstatat(int dirFd, const char* path, struct stat* status, int flags) {
  return ::fstatat(dirFd, path, status, flags);
}
int FileSystemCalls::faccessat(int dirFd, const char* path, int mode, int flags) {
  return ::faccessat(dirFd, path, mode, flags);
}
ssize_t FileSystemCalls::readlink(const char* path, char* buffer, size_t size) {
  return ::readlink(path, buffer, size);
}
int FileSystemCalls::fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int FileSystemCalls::fsync(int fd) {
  return ::fsync(fd);
}
int FileSystemCalls::close(int fd) {
  return ::close(fd);
}
int FileSystemCalls::rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileSystemCalls::linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) {
  return ::linkat(fromDirFd, from, toDirFd, to, flags);
}
int FileSystemCalls::listDirectory(const char* path, std::vector<std::string>* names) {
  names->clear();
  DIR* directory = ::opendir(path);
  if (directory == nullptr) return -1;
  errno = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names->push_back(entry->d_name);
    errno = 0;
  }
  const int error = errno;
  (void)::closedir(directory);  // read only: nothing to lose
  errno = error;
  return error == 0 ? 0 : -1;
}
int FileSystemCalls::unlink(const char* path) {
  return ::unlink(path);
}
int FileSystemCalls::mkdir(const char* path, mode_t mode) {
  return ::mkdir(path, mode);
}
mode_t FileSystemCalls::currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

APIRET openFileForReading(const char* path, FileHandle* file) {
  *file = NO_FILE;
  if (path == nullptr) return ERROR_INVALID_PARAMETER;
  FileSystemCalls& calls = fileSystemCalls();
  // O_NONBLOCK: opening a pipe that no one writes must not hang the program
  // before the check below refuses it.  It means nothing for an ordinary file.
  const int fd = calls.open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return errorFromErrno(errno);
  struct stat status;
  if (calls.fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    (void)calls.close(fd);  // opened for reading only: nothing to lose
    return ERROR_ACCESS_DENIED;
  }
  *file = fd;
  return NO_ERROR;
}

APIRET readFile(FileHandle file, void* buffer, ULONG size, ULONG* bytesRead) {
  *bytesRead = 0;
  if (file == NO_FILE) return ERROR_INVALID_HANDLE;
  for (;;) {
    const ssize_t n = fileSystemCalls().read(file, buffer, size);
    if (n >= 0) {
      *bytesRead = static_cast<ULONG>(n);
      return NO_ERROR;
    }
    if (errno != EINTR) return errno == EIO ? ERROR_READ_FAULT : errorFromErrno(errno);
  }
}

APIRET closeFile(FileHandle file) {
  if (file == NO_FILE) return ERROR_INVALID_HANDLE;
  return fileSystemCalls().close(file) == 0 ? NO_ERROR : errorFromErrno(errno);
}

APIRET beginFileReplacement(const char* path, FileReplacement* r, ULONG newFileMode) {
  *r = FileReplacement{};
  if (path == nullptr) return ERROR_INVALID_PARAMETER;
  if (*path == '\0') return ERROR_FILE_NOT_FOUND;
  FileSystemCalls& calls = fileSystemCalls();

  APIRET rc = resolveSaveTarget(path, &r->targetPath);
  if (rc != NO_ERROR) return rc;

  // The new file gets the old one's permission bits, or those of any new
  // ordinary file.  A file its owner made read-only is not replaced behind
  // his back, just as it could not be opened for writing.
  mode_t mode;
  struct stat status;
  if (calls.fstatat(AT_FDCWD, r->targetPath.c_str(), &status, 0) == 0) {
    if (!S_ISREG(status.st_mode)) return ERROR_ACCESS_DENIED;
    if (calls.faccessat(AT_FDCWD, r->targetPath.c_str(), W_OK, AT_EACCESS) != 0) return errorFromErrno(errno);
    mode = status.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = (newFileMode & 07777) & ~calls.currentUmask();
  } else {
    return errorFromErrno(errno);
  }

  const std::string directory = directoryOf(r->targetPath);
  removeStaleTemporaries(directory);

  int fd = openUnnamedTemporary(directory, mode);
  if (fd < 0 && unnamedFilesUnsupported(errno)) {
    // A short name of our own, so that a long target name cannot make it too long.
    std::string pattern = directory + "/" + TEMPORARY_PREFIX + "XXXXXX";
    fd = calls.mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) r->temporaryPath = pattern;
  }
  if (fd < 0) return errorFromErrno(errno);
  r->temporary = fd;
  // The creation took the umask off; the old file's bits are wanted as they are.
  if (calls.fchmod(fd, mode) != 0) {
    rc = errorFromErrno(errno);
    finishWithoutRename(r);
    return rc;
  }
  return NO_ERROR;
}

APIRET writeFileReplacement(FileReplacement* r, const void* data, ULONG size) {
  if (r->error != NO_ERROR) return r->error;
  if (r->temporary == NO_FILE) return r->error = ERROR_INVALID_HANDLE;
  FileSystemCalls& calls = fileSystemCalls();
  const char* next = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0) {
    const ssize_t n = calls.write(r->temporary, next, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return r->error = errorFromErrno(errno);
    }
    // A write that takes nothing and reports no error would loop for ever.
    if (n == 0) return r->error = ERROR_WRITE_FAULT;
    next += n;
    left -= static_cast<size_t>(n);
  }
  return NO_ERROR;
}

APIRET commitFileReplacement(FileReplacement* r) {
  FileSystemCalls& calls = fileSystemCalls();
  if (r->error == NO_ERROR && r->temporary == NO_FILE) r->error = ERROR_INVALID_HANDLE;
  if (r->error == NO_ERROR && calls.fsync(r->temporary) != 0) r->error = errorFromErrno(errno);
  if (r->error != NO_ERROR) {
    finishWithoutRename(r);
    return r->error;
  }
  // The unnamed file gets its name only now, all its contents on the disk,
  // so that the name exists for no longer than up to the rename.
  if (r->temporaryPath.empty() && !linkUnnamedTemporary(r)) {
    r->error = errorFromErrno(errno);
    finishWithoutRename(r);
    return r->error;
  }
  // Linux releases the descriptor even when close fails, so it is never
  // closed twice; a failure here can be a delayed write error.
  const int closed = calls.close(r->temporary);
  r->temporary = NO_FILE;
  if (closed != 0 || calls.rename(r->temporaryPath.c_str(), r->targetPath.c_str()) != 0) {
    r->error = errorFromErrno(errno);
    finishWithoutRename(r);
    return r->error;
  }
  r->temporaryPath.clear();

  // Make the rename itself durable.  Its result is not reported: the new
  // contents are in place and the old ones are gone, so telling the user the
  // file was not saved would be false; some file systems cannot sync a
  // directory at all.
  const int dir = calls.open(directoryOf(r->targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    (void)calls.fsync(dir);
    (void)calls.close(dir);
  }
  return NO_ERROR;
}

bool isTemporaryFileName(const std::string& name) {
  const size_t prefix = sizeof TEMPORARY_PREFIX - 1;
  if (name.size() != prefix + TEMPORARY_SUFFIX_LENGTH || name.compare(0, prefix, TEMPORARY_PREFIX) != 0)
    return false;
  return name.find_first_not_of(TEMPORARY_LETTERS, prefix) == std::string::npos;
}

void abandonFileReplacement(FileReplacement* r) {
  finishWithoutRename(r);
}

APIRET replaceFileContents(const char* path, const void* data, ULONG size, ULONG newFileMode) {
  FileReplacement replacement;
  APIRET rc = beginFileReplacement(path, &replacement, newFileMode);
  if (rc != NO_ERROR) return rc;
  (void)writeFileReplacement(&replacement, data, size);  // a failure is kept for the commit
  return commitFileReplacement(&replacement);
}

APIRET replaceFileContentsWithMode(const char* path, const void* data, ULONG size, ULONG mode) {
  FileReplacement replacement;
  APIRET rc = beginFileReplacement(path, &replacement, mode);
  if (rc != NO_ERROR) return rc;
  if (fileSystemCalls().fchmod(replacement.temporary, static_cast<mode_t>(mode & 07777)) != 0) {
    rc = errorFromErrno(errno);
    abandonFileReplacement(&replacement);
    return rc;
  }
  (void)writeFileReplacement(&replacement, data, size);  // a failure is kept for the commit
  return commitFileReplacement(&replacement);
}

}  // namespace platform
