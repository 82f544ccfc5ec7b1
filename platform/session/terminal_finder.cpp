#include "platform/session/terminal_finder.h"

#include <limits.h>

#include <cstdlib>

#include "platform/session/program_lookup.h"

namespace platform {
namespace {

// The terminals we know by name, in the order the fallback list tries them.
// Desktop environments' own terminals come first: whichever is installed is
// most likely the one the user knows.
const TerminalStyle knownTerminals[] = {
    {"gnome-terminal", {"--"}, "--title", {"--maximize"}, {"--full-screen"}},
    {"konsole", {"-e"}, "", {}, {"--fullscreen"}},
    {"xfce4-terminal", {"-x"}, "-T", {"--maximize"}, {"--fullscreen"}},
    {"mate-terminal", {"-x"}, "-t", {"--maximize"}, {"--full-screen"}},
    {"lxterminal", {"-e"}, "-t", {}, {}},
    {"qterminal", {"-e"}, "", {}, {}},
    {"terminator", {"-u", "-x"}, "-T", {"-m"}, {"-f"}},
    {"tilix", {"-e"}, "-t", {"--maximize"}, {"--full-screen"}},
    {"kgx", {"-e"}, "", {}, {}},
    {"terminology", {"-e"}, "", {}, {}},
    {"roxterm", {"-x"}, "-T", {}, {}},
    {"alacritty",
     {"-e"},
     "-T",
     {"-o", "window.startup_mode=Maximized"},
     {"-o", "window.startup_mode=Fullscreen"}},
    {"kitty", {"--"}, "-T", {"--start-as=maximized"}, {"--start-as=fullscreen"}},
    {"foot", {}, "-T", {"--maximized"}, {"--fullscreen"}},
    {"urxvt", {"-e"}, "-T", {}, {}},
    {"st", {"-e"}, "-t", {}, {}},
    {"xterm", {"-e"}, "-T", {"-maximized"}, {"-fullscreen"}},
    {"uxterm", {"-e"}, "-T", {"-maximized"}, {"-fullscreen"}},
};

// Takes the argv as it is, after its own options.
const TerminalStyle terminalExecStyle = {"xdg-terminal-exec", {}, "", {}, {}};
// What Debian requires of x-terminal-emulator, and what most terminals take.
const TerminalStyle commonStyle = {"", {"-e"}, "-T", {}, {}};

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TerminalStyle terminalStyleFor(const std::string& fileName) {
  if (fileName == terminalExecStyle.name) return terminalExecStyle;
  for (const TerminalStyle& style : knownTerminals)
    if (fileName == style.name) return style;
  return commonStyle;
}

TerminalChoice findTerminal(const std::string& searchPath, const std::string& home) {
  TerminalChoice choice;
  if (ProgramLookup found = lookUpProgram("xdg-terminal-exec", searchPath, home); found.code == NO_ERROR) {
    choice.path = found.path;
    choice.style = terminalExecStyle;
    return choice;
  }
  if (const char* terminal = std::getenv("TERMINAL"); terminal && *terminal) {
    if (ProgramLookup found = lookUpProgram(terminal, searchPath, home); found.code == NO_ERROR) {
      choice.path = found.path;
      choice.style = terminalStyleFor(baseName(found.path));
      return choice;
    }
  }
  if (ProgramLookup found = lookUpProgram("x-terminal-emulator", searchPath, home); found.code == NO_ERROR) {
    choice.path = found.path;
    // The alternatives link leads to the real terminal; knowing which one
    // gives its window options too.  One we do not know (or a wrapper) is
    // held to what Debian requires of every x-terminal-emulator.
    char resolved[PATH_MAX];
    choice.style =
        realpath(found.path.c_str(), resolved) ? terminalStyleFor(baseName(resolved)) : commonStyle;
    return choice;
  }
  for (const TerminalStyle& style : knownTerminals) {
    if (ProgramLookup found = lookUpProgram(style.name, searchPath, home); found.code == NO_ERROR) {
      choice.path = found.path;
      choice.style = style;
      return choice;
    }
  }
  return choice;
}

std::vector<std::string> terminalCommand(const TerminalChoice& terminal, const std::string& title,
                                         TerminalWindow window, const std::string& program,
                                         const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {terminal.path};
  const TerminalStyle& style = terminal.style;
  if (!title.empty() && style.titleOption && *style.titleOption) {
    argv.push_back(style.titleOption);
    argv.push_back(title);
  }
  if (window == TerminalWindow::Maximized)
    argv.insert(argv.end(), style.maximize.begin(), style.maximize.end());
  if (window == TerminalWindow::FullScreen)
    argv.insert(argv.end(), style.fullScreen.begin(), style.fullScreen.end());
  argv.insert(argv.end(), style.runPrefix.begin(), style.runPrefix.end());
  argv.push_back(program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

}  // namespace platform
