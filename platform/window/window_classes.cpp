// The message queue and the window classes: the built-in classes by their
// integer atoms, registered classes by name.
#include "platform/window/window_core.h"

namespace platform::core {

// Keeps the single message queue's state and the table of registered classes, both in the core
// state. A class argument is either a string or an integer atom such as 0xFFFF0003 carried in the
// pointer itself, so it has to pass isBuiltinClass before its characters are read.
bool isBuiltinClass(PCSZ cls) {
  return (reinterpret_cast<uintptr_t>(cls) & ~uintptr_t{0xFFFF}) == 0xFFFF0000u;
}

// The result points into the classes vector, so registering another class may invalidate it.
const RegisteredClass* findClass(PCSZ name) {
  if (name == nullptr || isBuiltinClass(name)) return nullptr;
  for (const RegisteredClass& rc : coreState().classes)
    if (rc.name == name) return &rc;
  return nullptr;
}

}  // namespace platform::core

using namespace platform::core;
using platform::windowBackend;
using platform::WindowChange;

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  Core& c = coreState();
  if (hab != 1 || !c.initialized) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  if (c.queueCreated) {
    setError(PMERR_ALREADY_EXISTS);
    return 0;
  }
  c.queueCreated = true;
  return 1;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  Core& c = coreState();
  if (hmq != 1 || !c.queueCreated) {
    setError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  c.queueCreated = false;
  c.queue.clear();
  // Queued messages refer to these texts, so both are emptied together.
  c.postedTexts.clear();
  return TRUE;
}

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  // The null and atom tests must precede the read of the first character.
  if (pszClassName == nullptr || isBuiltinClass(pszClassName) || *pszClassName == '\0' ||
      pfnWndProc == nullptr || cbWindowData > 0x10000) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  for (RegisteredClass& rc : coreState().classes) {
    if (rc.name == pszClassName) {  // registering again replaces the class
      rc.proc = pfnWndProc;
      rc.style = flStyle;
      rc.windowWords = cbWindowData;
      return TRUE;
    }
  }
  coreState().classes.push_back(RegisteredClass{pszClassName, pfnWndProc, flStyle, cbWindowData});
  return TRUE;
}
