// The session manager: starting a program as a new, independent session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os2_types.h"

// The session start request.  Fields are in the platform's order and widths;
// the pointers are this machine's width, so sizeof differs from the value 60
// that callers put in Length to ask for the full form of the record.
struct STARTDATA {
  USHORT Length;
  USHORT Related;
  USHORT FgBg;
  USHORT TraceOpt;
  PSZ PgmTitle;
  PSZ PgmName;
  PBYTE PgmInputs;
  PBYTE TermQ;
  PBYTE Environment;
  USHORT InheritOpt;
  USHORT SessionType;
  PSZ IconFile;
  ULONG PgmHandle;
  USHORT PgmControl;
  USHORT InitXPos;
  USHORT InitYPos;
  USHORT InitXSize;
  USHORT InitYSize;
  USHORT Reserved;
  PSZ ObjectBuffer;
  ULONG ObjectBuffLen;
};
typedef STARTDATA* PSTARTDATA;

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3
#define SSF_TYPE_VDM 4
#define SSF_TYPE_WINDOWEDVDM 7
#define SSF_CONTROL_VISIBLE 0x0000
#define SSF_CONTROL_INVISIBLE 0x0001
#define SSF_CONTROL_MAXIMIZE 0x0002
#define SSF_CONTROL_MINIMIZE 0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_SETPOS 0x8000

// The largest value of Length the session manager knows, and the smallest
// that still reaches SessionType.
#define STARTDATA_FULL_LENGTH 60
#define STARTDATA_MIN_LENGTH 32

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PID* ppid);

namespace platform {

// Whatever carries out DosStartSession.  The real one starts processes on
// this machine; tests put a recording one in its place.
class SessionStarter {
 public:
  virtual ~SessionStarter() = default;
  virtual APIRET startSession(const STARTDATA& request, ULONG* sessionId, PID* processId) = 0;
};

// Installs the starter DosStartSession uses; nullptr puts the real one back.
void setSessionStarter(SessionStarter* starter);

// The real session manager (see session_start.cpp).
SessionStarter& realSessionStarter();

// A copy of one start request, texts copied, so that a test can look at it
// after the caller's buffers are gone.
struct RecordedStart {
  USHORT Length = 0;
  USHORT Related = 0;
  USHORT FgBg = 0;
  USHORT TraceOpt = 0;
  bool titleIsNull = false;
  std::string PgmTitle;
  bool nameIsNull = false;
  std::string PgmName;
  bool inputsIsNull = false;
  std::string PgmInputs;
  bool termQIsNull = false;
  bool environmentIsNull = false;
  USHORT InheritOpt = 0;
  USHORT SessionType = 0;
  bool iconFileIsNull = false;
  ULONG PgmHandle = 0;
  USHORT PgmControl = 0;
  USHORT InitXPos = 0;
  USHORT InitYPos = 0;
  USHORT InitXSize = 0;
  USHORT InitYSize = 0;
  USHORT Reserved = 0;
  bool objectBufferIsNull = false;
  ULONG ObjectBuffLen = 0;
};

// Records every request and answers each from a script of return codes; once
// the script is used up it answers 0.
class RecordingSessionStarter : public SessionStarter {
 public:
  APIRET startSession(const STARTDATA& request, ULONG* sessionId, PID* processId) override;
  void answerNext(APIRET code) { script_.push_back(code); }
  const std::vector<RecordedStart>& starts() const { return starts_; }
  void clear() {
    starts_.clear();
    script_.clear();
  }

 private:
  std::vector<RecordedStart> starts_;
  std::vector<APIRET> script_;
};

}  // namespace platform
