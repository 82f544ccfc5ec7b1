#include "launch/command_history.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/api/run_state.h"
#include "platform/filesys/base_directory.h"
#include "platform/filesys/file_system.h"
#include "platform/filesys/small_file.h"
#include "platform/text/utf8_text.h"

namespace {

// Far more than a history Tarvo writes (500 lines of at most 50 bytes) ever
// holds; of a bigger file, which some other program made, only this much of
// its end is read, where the newest commands are.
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

// The file is replaced on a thread of its own: the sync that makes the
// replacement safe takes milliseconds, up to tens of them on a busy disk,
// which the window would otherwise spend frozen after every start.  Only
// the newest list waiting is written; one that a newer start overtook is
// dropped, since the newer one holds all of it.
class HistoryWriter {
 public:
  void write(std::string path, std::string bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!worker_.joinable()) start(path);
    pending_ = Job{std::move(path), std::move(bytes)};
    hasPending_ = true;
    changed_.notify_all();
  }

  // The worker is there for the first write (the state directory made).
  void prepare(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!worker_.joinable()) start(path);
  }

  void finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !hasPending_ && !writing_; });
  }

  ~HistoryWriter() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
  }

 private:
  struct Job {
    std::string path;
    std::string bytes;
  };

  // The state directory is made here the first time, on the program's
  // thread, which also sets the file layer up before the wait for the last
  // write is registered: that wait runs at the process's end while the file
  // layer is still there.
  void start(const std::string& path) {
    (void)platform::makeDirectories(path.substr(0, path.rfind('/')));
    std::atexit([] { historyWriter().finish(); });
    worker_ = std::thread([this] { run(); });
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return hasPending_ || stopping_; });
      if (!hasPending_) return;
      Job job = std::move(pending_);
      hasPending_ = false;
      writing_ = true;
      lock.unlock();
      replaceHistoryFile(job);
      lock.lock();
      writing_ = false;
      changed_.notify_all();
    }
  }

  static void replaceHistoryFile(const Job& job) {
    // Without a state directory the history stays in memory; the replacement
    // below then fails, and that is all.
    (void)platform::makeDirectories(job.path.substr(0, job.path.rfind('/')));
    // 0600 whatever the old file's mode: it holds what the user typed.
    (void)platform::replaceFileContentsWithMode(job.path.c_str(), job.bytes.data(),
                                                static_cast<ULONG>(job.bytes.size()), 0600);
  }

 public:
  static HistoryWriter& historyWriter() {
    static HistoryWriter writer;
    return writer;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Job pending_;
  bool hasPending_ = false;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

// Where this run writes its history; empty when it does not (no home
// known, or a file that was there could not be read whole).
std::string historyPathToWrite() {
  return commandHistory.fileWritable ? commandHistoryPath() : std::string();
}

void writeHistoryFile() {
  const std::string path = historyPathToWrite();
  if (!path.empty())
    HistoryWriter::historyWriter().write(path, formatCommandHistory(commandHistory.commands));
}

}  // namespace

CommandHistory commandHistory = initialCommandHistory();

namespace {
const bool commandHistoryResets = platform::registerRunStateReset([] {
  HistoryWriter::historyWriter().finish();
  commandHistory = initialCommandHistory();
});
}  // namespace

CommandHistory initialCommandHistory() {
  return CommandHistory{{}, false, true, kNothingShown, 0, {}};
}

std::string commandHistoryPath() {
  const std::string directory = platform::userBaseDirectory("XDG_STATE_HOME", ".local/state");
  return directory.empty() ? directory : directory + "/history";
}

std::vector<std::string> parseCommandHistory(std::string_view bytes, size_t fieldLimit) {
  // From the end backwards, so that the first time a command is met is its
  // newest place, and the reading stops with the newest commandHistoryLimit:
  // time linear in what is read, whatever the file repeats.
  std::vector<std::string_view> newestFirst;
  std::unordered_set<std::string_view> seen;
  size_t end = bytes.size();  // just past the line
  for (;;) {
    const size_t newline = end == 0 ? std::string_view::npos : bytes.rfind('\n', end - 1);
    const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (fitsField(line, fieldLimit) && seen.insert(line).second) {
      newestFirst.push_back(line);
      if (newestFirst.size() == commandHistoryLimit) break;
    }
    if (newline == std::string_view::npos) break;
    end = newline;
  }
  return std::vector<std::string>(newestFirst.rbegin(), newestFirst.rend());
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
  // A file that could not be read is not replaced: this run keeps its
  // history in memory.  Of one too long to read whole, the end is read,
  // and the next start replaces it by the newest commands.
  h.fileWritable = platform::readSmallFileEnd(path.c_str(), kMostBytesRead, &bytes, &cut) == NO_ERROR;
  // The first line of a file read only from its end is itself cut.
  if (cut) bytes.erase(0, bytes.find('\n') == std::string::npos ? bytes.size() : bytes.find('\n') + 1);
  h.commands = parseCommandHistory(bytes, fieldLimit);
}

void prepareCommandHistory(size_t fieldLimit) {
  if (commandHistory.loaded) return;
  loadCommandHistory(fieldLimit);
  const std::string path = historyPathToWrite();
  if (!path.empty()) HistoryWriter::historyWriter().prepare(path);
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

void finishCommandHistoryWrites() {
  HistoryWriter::historyWriter().finish();
}

void stopRecallingCommands() {
  commandHistory.shown = kNothingShown;
}
