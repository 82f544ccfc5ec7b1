#include "platform/session/script_check.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/session/elf_reader.h"
#include "platform/session/program_lookup.h"
#include "platform/session/registered_formats.h"
#include "platform/session/session_errors.h"
#include "platform/session/unreadable_program.h"

namespace platform {

APIRET executableFormatError(const std::string& path, const std::string& home) {
  // The kernel reads no more of a file than this to tell its format.
  char head[256];
  ssize_t got = -1;
  {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A program may be runnable without being readable (mode 0111): the
    // kernel loads a binary whatever its read permission, but the
    // interpreter of a script has to read it.  Only exec can tell which.
    if (fd < 0 && (errno == EACCES || errno == EPERM)) return unreadableProgramError(path);
    if (fd < 0) return sessionErrorFromErrno(errno);
    do {
      got = read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    const int readError = errno;
    (void)close(fd);  // read-only
    if (got < 0) return sessionErrorFromErrno(readError);
  }
  const size_t size = static_cast<size_t>(got);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(head);
  // A program for another machine, or any other format the kernel does not
  // load itself, runs only where an emulator or runtime is registered for it.
  if (size >= SELFMAG && std::memcmp(head, ELFMAG, SELFMAG) == 0)
    return isLoadableElf(bytes, size) || registeredFormatTakes(path, bytes, size) ? NO_ERROR
                                                                                  : ERROR_BAD_EXE_FORMAT;
  if (size < 2 || head[0] != '#' || head[1] != '!')
    return registeredFormatTakes(path, bytes, size) ? NO_ERROR : ERROR_BAD_EXE_FORMAT;

  size_t start = 2;
  while (start < size && (head[start] == ' ' || head[start] == '\t')) ++start;
  size_t end = start;
  while (end < size && head[end] != ' ' && head[end] != '\t' && head[end] != '\n' && head[end] != '\0') ++end;
  if (end == start) return ERROR_BAD_EXE_FORMAT;
  std::string interpreter(head + start, end - start);
  // A relative interpreter is found from the working directory, never along
  // the search path.
  if (interpreter.find('/') == std::string::npos) interpreter = "./" + interpreter;
  // exec says ENOENT, whichever part of the interpreter's path is missing.
  const APIRET code = lookUpProgram(interpreter, "", home).code;
  return code == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : code;
}

}  // namespace platform
