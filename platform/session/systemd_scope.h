// A scope of its own for each started program, where the user's service
// manager answers on the session bus: the desktop, the out-of-memory killer
// and the user's own service tools then see the program as an application
// apart from Tarvo, limits apply to it alone, and Tarvo's own unit ending
// takes nothing with it.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// Asks the service manager for the transient scope programScopeUnit() names,
// holding the process pid that was just started from the program at
// programPath, described by the program's desktop entry's Name.  Never
// waits: the call goes out on a thread of its own, started at the first
// request, and nothing of it runs when there is no session bus.  No bus, no
// manager on it, or a refusal: the program runs on as it is, and one line
// on standard error says the first failure that is not simply a desktop
// without a manager.
void requestProgramScope(pid_t pid, const std::string& programPath);

// Whether every request made so far has had its answer or given up (for
// tests, which must know that the bus has had its say).
bool programScopeRequestsDone();

// "app-tarvo-<program>-<pid>.scope", the program's file name escaped as
// unit names need it (every byte but letters, digits, ':', '_' and a '.'
// that does not lead becomes \xNN) and cut so that the name fits 255 bytes.
std::string programScopeUnit(const std::string& programPath, pid_t pid);

}  // namespace platform
