// A command typed into the main window's entry field: cut into a program name
// and an argument text, and started with the session type the user chose.
#pragma once

#include <optional>
#include <string>

#include "platform/api/os2_types.h"

struct SplitCommand {
  std::string programName;
  // No value in unsplit form: the program is started with no argument text.
  std::optional<std::string> inputs;
};

// The split rule.  The command is in split form when it holds a space,
// whatever byte follows it; then the name runs from the first character,
// always taken, up to the first space after it, and the inputs begin with
// that space.  Only the space separates.
SplitCommand splitCommand(const char* command);

// The session type a typed command is started as.  0 and 1 are the options
// the options dialog offers; any other value (only a foreign settings file
// holds one) asks for the system's default type, as the dialog shows it.
USHORT sessionTypeForOption(LONG sessionOption);

// The session manager's return code: 0 when the command started.
APIRET launchTypedCommand(const char* command, LONG sessionOption);
