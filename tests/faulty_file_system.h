// A disk that fails when told to: the real system calls, except that the
// n-th call of one kind fails with a chosen errno.  Every call is logged by
// name and path, so a test can see the order in which things reached the disk.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "platform/filesys/file_system_calls.h"

namespace testing_files {

struct DiskFault {
  // "write", "rename"...; "create" for the making of a temporary file, named
  // or unnamed; empty: nothing fails
  std::string call;
  int nth = 1;  // which call of that kind fails; later ones work again
  int error = 0;
};

class FaultyFileSystem : public platform::FileSystemCalls {
 public:
  explicit FaultyFileSystem(DiskFault fault = {}) : fault_(fault) { platform::setFileSystemCalls(this); }
  ~FaultyFileSystem() override { platform::setFileSystemCalls(nullptr); }

  // Writes take at most this many bytes at a time (0: no limit).
  size_t writeLimit = 0;
  // A file system without unnamed files (O_TMPFILE), as older ones are.
  bool noUnnamedFiles = false;
  std::vector<std::string> log;

  int open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      if (fails(std::string("tmpfile ") + path, "create")) return -1;
      if (noUnnamedFiles) {
        log.back() += " UNSUPPORTED";
        errno = EOPNOTSUPP;
        return -1;
      }
      return FileSystemCalls::open(path, flags, mode);
    }
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_TRUNC | O_CREAT)) != 0;
    if (fails(std::string(writes ? "open-write " : "open-read ") + path, "open")) return -1;
    return FileSystemCalls::open(path, flags, mode);
  }
  int mkostemp(char* pathTemplate, int flags) override {
    if (fails("mkostemp", "create")) return -1;
    return FileSystemCalls::mkostemp(pathTemplate, flags);
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    if (fails("write", "write")) return -1;
    if (writeLimit != 0 && size > writeLimit) size = writeLimit;
    return FileSystemCalls::write(fd, data, size);
  }
  int faccessat(int dirFd, const char* path, int mode, int flags) override {
    if (fails("faccessat", "faccessat")) return -1;
    return FileSystemCalls::faccessat(dirFd, path, mode, flags);
  }
  int fchmod(int fd, mode_t mode) override {
    if (fails("fchmod", "fchmod")) return -1;
    return FileSystemCalls::fchmod(fd, mode);
  }
  int fsync(int fd) override {
    if (fails("fsync", "fsync")) return -1;
    return FileSystemCalls::fsync(fd);
  }
  int close(int fd) override {
    // The descriptor is released even when close reports a failure.
    const int rc = FileSystemCalls::close(fd);
    if (fails("close", "close")) return -1;
    return rc;
  }
  int rename(const char* from, const char* to) override {
    if (fails(std::string("rename ") + to, "rename")) return -1;
    return FileSystemCalls::rename(from, to);
  }
  int linkat(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) override {
    if (fails("linkat", "linkat")) return -1;
    return FileSystemCalls::linkat(fromDirFd, from, toDirFd, to, flags);
  }
  int unlink(const char* path) override {
    log.push_back("unlink");
    return FileSystemCalls::unlink(path);
  }

  // The log's entries that start with prefix, by position.
  std::vector<size_t> positionsOf(const std::string& prefix) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].compare(0, prefix.size(), prefix) == 0) found.push_back(i);
    return found;
  }

 private:
  bool fails(const std::string& entry, const char* kind) {
    log.push_back(entry);
    if (fault_.call != kind || ++seen_ != fault_.nth) return false;
    log.back() += " FAILED";
    errno = fault_.error;
    return true;
  }

  DiskFault fault_;
  int seen_ = 0;
};

}  // namespace testing_files
