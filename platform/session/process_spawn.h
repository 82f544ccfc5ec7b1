// Starting a process that owes the launcher nothing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Starts path with argv as a process of its own: a new session, working
// directory workingDirectory, the environment environmentForSession() makes
// with added (NAME=value entries) after it,
// /dev/null on descriptors 0 to 2 and no other descriptor, an empty signal
// mask and every signal at its default, the C library's own included.  The
// launcher is not its parent (a short-lived intermediate process starts it),
// so nothing is left to reap however many are started.  Returns 0 and the new
// process's id, or the errno value of what failed, exec included.
int spawnIndependentProcess(const std::string& path, const std::vector<std::string>& argv,
                            const std::string& workingDirectory, const std::vector<std::string>& added,
                            pid_t* processId);

// The system calls of the launcher's side of a start, in one place so that
// tests can make them fail.
struct ProcessCalls {
  int (*createPipe)(int fds[2], int flags);
  pid_t (*cloneProcess)(int (*run)(void*), void* stackTop, int flags, void* argument);
};
ProcessCalls& processCalls();
void restoreProcessCalls();

// The environment a started program gets, built from envp: without what was
// meant for the launcher alone, and with PWD naming workingDirectory (or
// absent when that is not an absolute name).
std::vector<std::string> environmentForSession(char** envp, const std::string& workingDirectory);

}  // namespace platform
