// Choosing the terminal emulator for text sessions, and the words that make
// it run a program.
#pragma once

#include <string>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

// How one terminal takes its options and the argv it is to run.  Empty texts
// are options it does not have.
struct TerminalStyle {
  const char* name;                     // program name, as on the search path
  std::vector<const char*> runPrefix;   // words before the program's argv
  const char* titleOption;              // followed by the title as its own word
  std::vector<const char*> maximize;    // words that ask for a maximized window
  std::vector<const char*> fullScreen;  // words that ask for full screen
};

struct TerminalChoice {
  std::string path;     // the terminal's executable, empty when none was found
  TerminalStyle style;  // how to call it
};

// The first found of xdg-terminal-exec, $TERMINAL, x-terminal-emulator and a
// short list of common terminals.
TerminalChoice findTerminal(const std::string& searchPath, const std::string& home);

// The style for a terminal known by its file name; unknown names get the
// convention most terminals follow ("-e" and the argv).
TerminalStyle terminalStyleFor(const std::string& fileName);

enum class TerminalWindow { Normal, Maximized, FullScreen };

// The terminal's argv for running program (an absolute path) with its
// arguments: every word of the program's argv stays a word of its own.
std::vector<std::string> terminalCommand(const TerminalChoice& terminal, const std::string& title,
                                         TerminalWindow window, const std::string& program,
                                         const std::vector<std::string>& arguments);

}  // namespace platform
