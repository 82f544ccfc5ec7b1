// Tab in the command field: the word before the cursor is completed, the
// first word from the programs on PATH, a word that holds a "/" or begins
// with "~" from the file system (relative paths from the home directory,
// where the started program begins).  One match is completed; several are
// completed as far as they agree, and each further Tab (Shift+Tab backwards)
// shows the next of them, in sorted order.  Nothing is ever cut to fit the
// field: a match that would not fit is left out.  Quotes and backslashes
// the user typed in an argument stay as typed, and the completion is quoted
// to match; the program name is taken as it stands, so a quote in it is one
// the completion cannot follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The programs along a search path, read once and read again only for a
// directory whose modification time changed.
struct ProgramNameIndex {
  struct Directory {
    std::string path;
    std::optional<int64_t> time;     // its time when read; no value: not there, or to be read again
    std::vector<std::string> names;  // its programs
  };
  std::string searchPath;  // the search path the directories come from
  std::string home;        // where its relative entries are taken from
  std::vector<Directory> directories;
  std::vector<std::string> names;  // the programs of every directory, sorted, each once
  uint64_t generation = 0;         // a new number each time names is made again
};

// Brings the index up to date with the search path: looks at each
// directory's time, and reads only those that changed.
void updateProgramNames(ProgramNameIndex& index, const std::string& searchPath, const std::string& home);

// The field's text and its cursor (a byte offset).
struct CommandFieldText {
  std::string text;
  size_t cursor;
};

// Where a Tab is in a run of Tabs: what the field showed after the last one,
// and the matches the next one steps through.
struct CommandCompletion {
  std::string shownText;  // the field's text after the last Tab; a field that differs ends the run
  size_t shownCursor;
  std::string before;              // the field up to the word's end as typed
  std::string after;               // the field behind the cursor
  std::vector<std::string> steps;  // what each match puts behind before (file names)
  size_t shownStep;                // the match shown; npos: the common part
  // Program names are not copied: the run steps through the index's sorted
  // names [nameBegin, nameEnd), each shown without its first nameSkip bytes
  // (what was typed), passing over those that do not fit.
  bool stepsNames;
  size_t nameBegin, nameEnd, nameSkip;
  uint64_t namesGeneration;  // the index's names the run stands for
};

enum class CompletionOutcome {
  completed,    // the field changed, or shows the common part of several matches
  noMatch,      // nothing matches (or fits): the user hears a beep
  notFollowed,  // a quote or backslash that the completion cannot follow: nothing happens
};

// The one run of the process, and the programs on its PATH.
extern CommandCompletion commandCompletion;
extern ProgramNameIndex programNameIndex;

// No run: the next Tab starts one.
CommandCompletion initialCommandCompletion();

// A Tab (or Shift+Tab, backwards) in a field of fieldLimit bytes; field is
// changed to what the field then shows.  searchPath and home as the started
// program would have them.
CompletionOutcome completeCommand(CommandFieldText& field, size_t fieldLimit, bool backwards,
                                  const std::string& searchPath, const std::string& home);
