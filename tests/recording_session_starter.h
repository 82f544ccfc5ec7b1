// A session starter for tests: it records every start request and answers
// from a script of return codes.
#pragma once

#include <string>
#include <vector>

#include "platform/session/session_starter.h"

namespace platform {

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
