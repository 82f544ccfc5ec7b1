#include "launch/session_request.h"

#include <cstdio>

#include "platform/api/pm_win.h"
#include "platform/api/session_manager.h"

APIRET launchSession(const char* title, const char* programName, const char* inputs, USHORT sessionType,
                     const char* errorFormat) {
  // Receives the session manager's failure detail; nothing reads it.
  char objectBuffer[100];
  ULONG sessionId = 0;
  PID processId = 0;

  // Every field is written on every call, so nothing of an earlier request
  // can carry over.
  STARTDATA request;
  request.Length = STARTDATA_FULL_LENGTH;
  request.Related = SSF_RELATED_INDEPENDENT;
  request.FgBg = SSF_FGBG_FORE;
  request.TraceOpt = SSF_TRACEOPT_NONE;
  request.PgmTitle = const_cast<PSZ>(title);
  request.PgmName = const_cast<PSZ>(programName);
  request.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(inputs));
  request.TermQ = nullptr;
  request.Environment = nullptr;
  request.InheritOpt = SSF_INHERTOPT_SHELL;
  request.SessionType = sessionType;
  request.IconFile = nullptr;
  request.PgmHandle = 0;
  request.PgmControl = SSF_CONTROL_MAXIMIZE;
  request.InitXPos = 30;
  request.InitYPos = 40;
  request.InitXSize = 200;
  request.InitYSize = 140;
  request.Reserved = 0;
  request.ObjectBuffer = objectBuffer;
  request.ObjectBuffLen = sizeof objectBuffer;

  APIRET rc = DosStartSession(&request, &sessionId, &processId);
  if (rc == 0) return rc;

  char text[128];
  std::snprintf(text, sizeof text, errorFormat, static_cast<int>(rc));
  (void)WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "Fatal Error!", 0, MB_OK | MB_ERROR | MB_MOVEABLE);
  return rc;
}
