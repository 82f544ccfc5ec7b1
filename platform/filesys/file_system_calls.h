// The system calls beneath every file operation of the platform layer, in one
// place.  A test puts its own calls here to make the disk misbehave (a full
// disk at the second write, a rename that fails) or to see the order of the
// calls; each call behaves as the system call of the same name: -1 and errno
// on failure.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// The real calls.  A test derives from it and overrides what it wants to break.
class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual int mkostemp(char* pathTemplate, int flags);
  virtual ssize_t read(int fd, void* buffer, size_t size);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fstat(int fd, struct stat* status);
  virtual int fstatat(int dirFd, const char* path, struct stat* status, int flags);
  virtual int faccessat(int dirFd, const char* path, int mode, int flags);
  virtual ssize_t readlink(const char* path, char* buffer, size_t size);
  virtual int fchmod(int fd, mode_t mode);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags);
  virtual int unlink(const char* path);
  virtual int mkdir(const char* path, mode_t mode);
  // The names in a directory, "." and ".." left out (opendir and readdir);
  // -1 and errno when it cannot be read.
  virtual int listDirectory(const char* path, std::vector<std::string>* names);
  // The process's file creation mask, left as it was.
  virtual mode_t currentUmask();
};

// The calls in use: the ones installed, or the real ones.
FileSystemCalls& fileSystemCalls();
// nullptr puts the real calls back.
void setFileSystemCalls(FileSystemCalls* calls);

}  // namespace platform
