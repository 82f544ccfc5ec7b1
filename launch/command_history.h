// The commands started from the command field, kept from one run to the
// next: Up and Down step through them, most recent first, as in a shell.
//
// The history is a file of its own, one command a line, the command's bytes
// as the field gave them, mode 0600; it is read when first needed (the
// field's first edit, Up, or a start) and written by safe replacement after
// each start that changes it, so a crash or a logout loses nothing already
// started.  Two processes sharing it never leave a broken file: the last
// one to write gives the list.  When it cannot be written the
// history lives on in memory, without a word to the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// At most this many commands are kept, the oldest dropped first.
inline constexpr size_t commandHistoryLimit = 500;

struct CommandHistory {
  std::vector<std::string> commands;  // oldest first, no two the same
  bool loaded;                        // the file has been looked at
  bool fileWritable;                  // false when the file was there but could not be read whole
  size_t shown;                       // the command the field shows while the user steps; npos: his own text
  size_t stepEnd;                     // where stepping down gives back his own text
  std::string draft;                  // what the field held before the first Up
};

// The one history of the process, as initialCommandHistory gives it at start.
extern CommandHistory commandHistory;

// Empty, nothing loaded, nothing shown.
CommandHistory initialCommandHistory();

// "$XDG_STATE_HOME/tarvo/history", by default "~/.local/state/tarvo/history";
// empty when no home is known.
std::string commandHistoryPath();

// The commands a history file's bytes give: every line that a field of
// fieldLimit bytes could have given (not empty, not longer than the field,
// UTF-8 without control characters), the newest commandHistoryLimit of them,
// each once at its newest place.  A line break of CR LF counts as one.
std::vector<std::string> parseCommandHistory(std::string_view bytes, size_t fieldLimit);
// The file's bytes for these commands.
std::string formatCommandHistory(const std::vector<std::string>& commands);

// Reads the file, once, for a field of fieldLimit bytes; of a file over
// 1 MiB, its last MiB.
void loadCommandHistory(size_t fieldLimit);
// The field was edited for the first time: the file is read and its writer
// made ready now, while the user types, so that the start that follows pays
// for neither.  Once done, a later call costs nothing.
void prepareCommandHistory(size_t fieldLimit);
// A command that started: it becomes the newest, and the file is written
// when the list changed, on a thread of its own, so the window never waits
// for the disk.  Stepping starts afresh.
void rememberCommand(std::string_view command, size_t fieldLimit);
// Returns once the file holds the newest list given to it; the process's
// end waits for it too.
void finishCommandHistoryWrites();

// Up: the command before the one shown (fieldText is what the field shows
// now); no value at the oldest.  Down: the next newer one, and past the
// newest the user's own text again; no value when that is shown already.
std::optional<std::string> recallOlderCommand(std::string_view fieldText, size_t fieldLimit);
std::optional<std::string> recallNewerCommand();
// The field shows the user's own text again (a command was started).
void stopRecallingCommands();
