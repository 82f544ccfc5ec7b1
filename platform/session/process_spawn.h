// Starting a process that owes the launcher nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Starts path with argv as a process of its own: a new session, working
// directory workingDirectory, the environment environmentForSession() makes
// with added (NAME=value entries) after it,
// /dev/null on descriptors 0 to 2 and no other descriptor, an empty signal
// mask and every signal at its default, the C library's own included.  The
// launcher is not its parent (a short-lived intermediate process starts it,
// or started the standby it runs in), so nothing is left to reap however
// many are started.  Returns 0 and the new process's id, or the errno value
// of what failed, exec included.
int spawnIndependentProcess(const std::string& path, const std::vector<std::string>& argv,
                            const std::string& workingDirectory, const std::vector<std::string>& added,
                            pid_t* processId);

// A standby process: one made ready beforehand, in a session of its own,
// that the next start runs in, so that the start costs the launcher one
// message.  A program that waits for input makes one when
// standbyProcessDueInMs() says so; a start without one goes the long way.
// Wanted from now on (none is made before).
void wantStandbyProcess();
// Milliseconds until one is to be made: 0 now, UINT64_MAX while one is
// ready or none is wanted.  A start asks for the next one a little after it.
uint64_t standbyProcessDueInMs();
// Makes one unless one is ready; whether one is ready now.
bool makeStandbyProcess();
// The id of the one ready (the next start's process id), 0 when none is.
pid_t standbyProcessId();
// Lets the one ready go (it ends), and wants none until asked again.
void letStandbyProcessGo();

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
// absent when that is not an absolute name).  The entries are envp's own and
// the PWD entry, kept in pwd; the list has no closing null pointer.
std::vector<char*> environmentForSession(char** envp, const std::string& workingDirectory, std::string& pwd);

}  // namespace platform
