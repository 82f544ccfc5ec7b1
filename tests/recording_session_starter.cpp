/*
 * Stores a copy of each start request, then answers with the next code of the script, or 0 once
 * that is empty. A request that is answered with an error is recorded like the others.
 */
#include "tests/recording_session_starter.h"

namespace platform {
namespace {

// Null and an empty text both copy as "", so isNull keeps them apart; a std::string must not be
// built from null.
void copyText(const char* text, bool& isNull, std::string& copy) {
  isNull = text == nullptr;
  copy = text ? text : "";
}

}  // namespace

APIRET RecordingSessionStarter::startSession(const STARTDATA& r, ULONG* sessionId, PID* processId) {
  RecordedStart s;
  s.Length = r.Length;
  s.Related = r.Related;
  s.FgBg = r.FgBg;
  s.TraceOpt = r.TraceOpt;
  copyText(r.PgmTitle, s.titleIsNull, s.PgmTitle);
  copyText(r.PgmName, s.nameIsNull, s.PgmName);
  copyText(reinterpret_cast<const char*>(r.PgmInputs), s.inputsIsNull, s.PgmInputs);
  s.termQIsNull = r.TermQ == nullptr;
  s.environmentIsNull = r.Environment == nullptr;
  s.InheritOpt = r.InheritOpt;
  s.SessionType = r.SessionType;
  s.iconFileIsNull = r.IconFile == nullptr;
  s.PgmHandle = r.PgmHandle;
  s.PgmControl = r.PgmControl;
  s.InitXPos = r.InitXPos;
  s.InitYPos = r.InitYPos;
  s.InitXSize = r.InitXSize;
  s.InitYSize = r.InitYSize;
  s.Reserved = r.Reserved;
  s.objectBufferIsNull = r.ObjectBuffer == nullptr;
  s.ObjectBuffLen = r.ObjectBuffLen;
  starts_.push_back(s);

  APIRET code = 0;
  if (!script_.empty()) {
    code = script_.front();
    script_.erase(script_.begin());
  }
  if (code == 0) {
    // The ids are the number of requests since the last clear, failed ones included: after one
    // failure, the next success gets 2. On failure the caller's variables stay untouched.
    if (sessionId) *sessionId = static_cast<ULONG>(starts_.size());
    if (processId) *processId = static_cast<PID>(starts_.size());
  }
  return code;
}

}  // namespace platform
