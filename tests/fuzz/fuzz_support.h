// What the fuzz targets share: a check that stops the run, a directory of
// their own for the files they write, and writing one.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    abort();
  }
}

// A fresh directory for the whole run, memory-backed where there is one:
// the targets write a file for every input.  The caller removes it.
inline std::string scratchDirectory() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/tarvo-fuzz-XXXXXX";
  require(mkdtemp(pattern.data()) != nullptr, "no temporary directory");
  return pattern;
}

inline void writeFile(const std::string& path, const unsigned char* data, size_t size, mode_t mode = 0644) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  require(fd >= 0, "cannot write an input file");
  require(write(fd, data, size) == static_cast<ssize_t>(size), "short write of an input file");
  close(fd);
}

// A scratch directory that goes with the object (the fuzzer's exit).
struct ScratchDirectory {
  std::string path = scratchDirectory();
  ScratchDirectory() = default;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace fuzz_support
