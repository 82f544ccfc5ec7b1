#include "launch/typed_command.h"

#include <cstring>

#include "launch/session_request.h"
#include "platform/api/session_manager.h"

SplitCommand splitCommand(const char* command) {
  const size_t length = std::strlen(command);
  bool splitForm = false;
  for (size_t i = 0; i < length; ++i) {
    // command[length] is the NUL, a byte below 0x80 like any ASCII character.
    if (command[i] == ' ' && static_cast<unsigned char>(command[i + 1]) < 0x80) {
      splitForm = true;
      break;
    }
  }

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

void launchTypedCommand(const char* command, LONG sessionOption) {
  SplitCommand split = splitCommand(command);
  launchSession("Tarvo Launch", split.programName.c_str(), split.inputs ? split.inputs->c_str() : nullptr,
                sessionTypeForOption(sessionOption), "TarvoDosStartSession ERROR %d");
}
