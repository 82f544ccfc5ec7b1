#include "launch/typed_command.h"

#include <cstring>

#include "launch/session_request.h"
#include "platform/api/session_manager.h"

SplitCommand splitCommand(const char* command) {
  const size_t length = std::strlen(command);
  // Any space makes the split form, whatever byte follows it: in UTF-8 an
  // accented letter begins with a byte of 0x80 or more, and a space before
  // one is a separator like any other.
  const bool splitForm = std::memchr(command, ' ', length) != nullptr;

  SplitCommand result;
  if (!splitForm) {
    result.programName.assign(command, length);
    return result;
  }
  const char* cut = length > 1 ? std::strchr(command + 1, ' ') : nullptr;
  const size_t nameLength = cut ? static_cast<size_t>(cut - command) : length;
  result.programName.assign(command, nameLength);
  result.inputs = std::string(command + nameLength, length - nameLength);
  return result;
}

USHORT sessionTypeForOption(LONG sessionOption) {
  return sessionOption == 0 ? SSF_TYPE_WINDOWEDVDM : SSF_TYPE_DEFAULT;
}

APIRET launchTypedCommand(const char* command, LONG sessionOption) {
  SplitCommand split = splitCommand(command);
  return launchSession("Tarvo Launch", split.programName.c_str(),
                       split.inputs ? split.inputs->c_str() : nullptr, sessionTypeForOption(sessionOption),
                       "TarvoDosStartSession ERROR %d");
}
