// The session manager: starting a program as a new, independent session.
#pragma once

#include "platform/api/os2_types.h"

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
