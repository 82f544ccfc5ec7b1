#include "launch/command_history.h"

#include <algorithm>

#include "platform/filesys/base_directory.h"
#include "platform/filesys/file_system.h"
#include "platform/filesys/small_file.h"
#include "platform/window/utf8_text.h"

namespace {

// Far more than a history Tarvo writes (500 lines of at most 50 bytes) ever
// holds; of a bigger file, which some other program made, only this much is
// read.
constexpr size_t kMostBytesRead = 1 << 20;

constexpr size_t kNothingShown = std::string::npos;

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// A line the field could have given: what typing and pasting put there.
bool fitsField(std::string_view line, size_t fieldLimit) {
  if (line.empty() || line.size() > fieldLimit) return false;
  for (size_t i = 0; i < line.size();) {
    const size_t length = platform::utf8::charLength(line, i);
    if (length == 1 &&
        (isControl(static_cast<unsigned char>(line[i])) || static_cast<unsigned char>(line[i]) >= 0x80))
      return false;
    i += length;
  }
  return true;
}

// Makes command the newest; false when it was the newest already.
bool moveToNewest(std::vector<std::string>& commands, std::string_view command) {
  if (!commands.empty() && commands.back() == command) return false;
  const auto old = std::find(commands.begin(), commands.end(), command);
  if (old != commands.end()) commands.erase(old);
  commands.emplace_back(command);
  if (commands.size() > commandHistoryLimit)
    commands.erase(commands.begin(), commands.end() - commandHistoryLimit);
  return true;
}

void writeHistoryFile() {
  const std::string path = commandHistoryPath();
  if (path.empty() || !commandHistory.fileWritable) return;
  // Without a state directory the history stays in memory; the replacement
  // below then fails, and that is all.
  (void)platform::makeDirectories(path.substr(0, path.rfind('/')));
  const std::string bytes = formatCommandHistory(commandHistory.commands);
  (void)platform::replaceFileContents(path.c_str(), bytes.data(), static_cast<ULONG>(bytes.size()), 0600);
}

}  // namespace

CommandHistory commandHistory = initialCommandHistory();

CommandHistory initialCommandHistory() {
  return CommandHistory{{}, false, true, kNothingShown, 0, {}};
}

std::string commandHistoryPath() {
  const std::string directory = platform::userBaseDirectory("XDG_STATE_HOME", ".local/state");
  return directory.empty() ? directory : directory + "/history";
}

std::vector<std::string> parseCommandHistory(std::string_view bytes, size_t fieldLimit) {
  std::vector<std::string> commands;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (fitsField(line, fieldLimit)) (void)moveToNewest(commands, line);
  }
  return commands;
}

std::string formatCommandHistory(const std::vector<std::string>& commands) {
  std::string bytes;
  for (const std::string& command : commands) {
    bytes += command;
    bytes += '\n';
  }
  return bytes;
}

void loadCommandHistory(size_t fieldLimit) {
  CommandHistory& h = commandHistory;
  if (h.loaded) return;
  h.loaded = true;
  const std::string path = commandHistoryPath();
  if (path.empty()) return;
  std::string bytes;
  bool cut = false;
  // A file that would not be read whole is not replaced by the part of it
  // that was: this run keeps its history in memory.
  h.fileWritable = platform::readSmallFile(path.c_str(), kMostBytesRead, &bytes, &cut) == NO_ERROR;
  // The last line of a file read only in part is itself cut.
  if (cut) bytes.resize(bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1);
  h.commands = parseCommandHistory(bytes, fieldLimit);
}

void rememberCommand(std::string_view command, size_t fieldLimit) {
  stopRecallingCommands();
  if (!fitsField(command, fieldLimit)) return;
  loadCommandHistory(fieldLimit);
  if (moveToNewest(commandHistory.commands, command)) writeHistoryFile();
}

std::optional<std::string> recallOlderCommand(std::string_view fieldText, size_t fieldLimit) {
  loadCommandHistory(fieldLimit);
  CommandHistory& h = commandHistory;
  if (h.shown == kNothingShown) {
    // Stepping begins: the user's text is kept for the way back, and a
    // newest command that is just what the field shows is stepped over.
    h.draft = fieldText;
    h.stepEnd = h.commands.size();
    if (h.stepEnd > 0 && h.commands.back() == fieldText) --h.stepEnd;
    if (h.stepEnd == 0) return std::nullopt;
    h.shown = h.stepEnd - 1;
    return h.commands[h.shown];
  }
  if (h.shown == 0) return std::nullopt;
  return h.commands[--h.shown];
}

std::optional<std::string> recallNewerCommand() {
  CommandHistory& h = commandHistory;
  if (h.shown == kNothingShown) return std::nullopt;
  if (++h.shown < h.stepEnd) return h.commands[h.shown];
  h.shown = kNothingShown;
  return h.draft;
}

void stopRecallingCommands() {
  commandHistory.shown = kNothingShown;
}
