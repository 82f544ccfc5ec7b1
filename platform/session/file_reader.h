// Reading a few bytes at known offsets of a file the session service looks
// into (a program's ELF header, a desktop entry), retrying interrupted reads.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace platform {

class FileReader {
 public:
  explicit FileReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileReader() {
    if (fd_ >= 0) (void)close(fd_);  // read-only: nothing to lose on close
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Reads exactly size bytes at offset, or fails.
  bool readAt(uint64_t offset, void* buffer, size_t size) const {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
      if (offset > static_cast<uint64_t>(LLONG_MAX)) return false;
      const ssize_t got = pread(fd_, out, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      size -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace platform
