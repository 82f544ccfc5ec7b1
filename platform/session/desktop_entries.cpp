#include "platform/session/desktop_entries.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "platform/api/run_state.h"
#include "platform/session/argument_words.h"
#include "platform/session/file_reader.h"
#include "platform/session/program_lookup.h"

namespace platform {
namespace {

// Limits that keep a damaged or hostile tree of entries from making us read much.
constexpr off_t kMaxDesktopFileBytes = 1 << 20;
constexpr int kMaxApplicationDepth = 4;

// What tells one version of a file from another without reading it.  An
// entry that is a symbolic link has two: the link's own and its target's.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;  // -1: the file could not be found
  struct timespec modified {};
  struct timespec changed {};
  mode_t mode = 0;  // the file's type and permissions, which a change of either shows in changed
};

FileIdentity identityOf(const struct stat& st) {
  FileIdentity identity;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified = st.st_mtim;
  identity.changed = st.st_ctim;
  identity.mode = st.st_mode;
  return identity;
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified) &&
         sameTime(a.changed, b.changed);
}

// One entry file that names a program, as it was when it was read.
struct IndexedEntry {
  std::string path;
  FileIdentity link;                  // lstat of path
  FileIdentity target;                // stat of path
  bool racy = false;                  // changed too shortly before it was read to trust its identity
  std::vector<std::string> programs;  // program path or bare name, and the program's real path
  bool inTerminal = false;
  StartupTraits startup;
};

struct DesktopIndex {
  std::vector<std::string> directories;          // what it was built from
  std::map<std::string, struct timespec> times;  // every directory read, with its mtime
  std::vector<IndexedEntry> entries;
  std::map<std::string, std::vector<size_t>> entriesByProgram;  // program -> positions in entries
  bool racy = false;  // some directory changed too shortly before it was read
};

DesktopIndex desktopIndex;
bool desktopIndexBuilt = false;
// The index is read again in the next run, which may look at other
// directories.
const bool desktopIndexResets = registerRunStateReset([] {
  desktopIndex = DesktopIndex{};
  desktopIndexBuilt = false;
});

struct timespec modificationTime(const std::string& directory) {
  struct stat st;
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return timespec{-1, 0};
  return st.st_mtim;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The value of a desktop entry string with its escapes (\s \n \t \r \\) undone.
std::string unescapeValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        out += next;
    }
  }
  return out;
}

// The program an Exec line runs, or empty when it cannot be told: entries that
// run a shell command line say nothing about the shell itself.
std::string execProgram(const std::string& exec) {
  std::optional<std::vector<std::string>> words = splitArgumentWords(exec, "");
  if (!words) return "";
  size_t i = 0;
  if (i < words->size() && baseName((*words)[i]) == "env") {
    ++i;
    while (i < words->size() &&
           ((*words)[i].find('=') != std::string::npos || (*words)[i].rfind('-', 0) == 0))
      ++i;
  }
  if (i >= words->size()) return "";
  const std::string& program = (*words)[i];
  static const std::set<std::string> shells = {"sh", "bash", "dash", "zsh", "ksh", "fish", "csh", "tcsh"};
  if (program.empty() || program[0] == '%' || shells.count(baseName(program))) return "";
  return program;
}

// A file changed within this many seconds before it was read may change
// again within the same tick of the file system's clock, leaving its times as
// they were; what was read that close to a change is read again next time.  A
// time further ahead of the clock (a clock set back since) is no such risk:
// any change gives the file the time of the change, which differs.
constexpr time_t kRacySeconds = 2;

bool isRacyTime(const timespec& time, const timespec& now) {
  return time.tv_sec >= 0 && time.tv_sec + kRacySeconds >= now.tv_sec &&
         time.tv_sec <= now.tv_sec + kRacySeconds;
}

bool isRacyIdentity(const FileIdentity& identity, const timespec& now) {
  return identity.size >= 0 && (isRacyTime(identity.modified, now) || isRacyTime(identity.changed, now));
}

// Both identities of the entry file at path; size -1 for what is missing.
void identifyEntryFile(const std::string& path, FileIdentity& link, FileIdentity& target) {
  struct stat st;
  link = lstat(path.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
  target = stat(path.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
}

// The locale keys a localized value may carry, best first, for the messages
// locale lang_COUNTRY.ENCODING@MODIFIER: lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang.  None for the C and POSIX locales.
std::vector<std::string> messageLocaleKeys() {
  const char* chosen = nullptr;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      chosen = value;
      break;
    }
  }
  const std::string locale = chosen ? chosen : "";
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
  const size_t at = locale.find('@');
  const std::string modifier = at == std::string::npos ? "" : locale.substr(at);
  const std::string base = locale.substr(0, std::min(locale.find('.'), at));
  const size_t underscore = base.find('_');
  const std::string lang = base.substr(0, underscore);
  std::vector<std::string> keys;
  if (underscore != std::string::npos) {
    if (!modifier.empty()) keys.push_back(base + modifier);
    keys.push_back(base);
  }
  if (!modifier.empty()) keys.push_back(lang + modifier);
  keys.push_back(lang);
  return keys;
}

// Reads the [Desktop Entry] group of entry.path into entry, whose identities
// the caller has just taken: taken before the file is read, a change made
// while it is read shows as a changed identity next time.
void readDesktopFile(IndexedEntry& entry, const timespec& now) {
  entry.racy = isRacyIdentity(entry.link, now) || isRacyIdentity(entry.target, now);
  entry.programs.clear();
  entry.inTerminal = false;
  entry.startup = StartupTraits{};

  if (entry.target.size < 0 || !S_ISREG(entry.target.mode) || entry.target.size > kMaxDesktopFileBytes)
    return;
  FileReader file(entry.path);
  if (!file.ok()) return;
  std::string text(static_cast<size_t>(entry.target.size), '\0');
  if (!file.readAt(0, text.data(), text.size())) return;

  bool inMainGroup = false;
  std::string type, exec, terminal, hidden, startupNotify;
  StartupTraits startup;
  // The name in the user's language where the entry has it.
  const std::vector<std::string> localeKeys = messageLocaleKeys();
  size_t nameRank = localeKeys.size() + 1;  // how well the name taken matches, 0 best
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t valueStart = equals + 1;
    while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
    const std::string value = line.substr(valueStart);
    if (key == "Type") type = value;
    if (key == "Exec") exec = unescapeValue(value);
    if (key == "Terminal") terminal = value;
    if (key == "Hidden") hidden = value;
    if (key == "StartupNotify") startupNotify = value;
    if (key == "StartupWMClass") startup.wmClass = unescapeValue(value);
    if (key == "Icon") startup.icon = unescapeValue(value);
    if (key == "Name" || (key.size() > 6 && key.compare(0, 5, "Name[") == 0 && key.back() == ']')) {
      size_t rank = localeKeys.size();  // the plain Name
      if (key != "Name") {
        const auto match = std::find(localeKeys.begin(), localeKeys.end(), key.substr(5, key.size() - 6));
        rank = match == localeKeys.end() ? localeKeys.size() + 1 : size_t(match - localeKeys.begin());
      }
      if (rank < nameRank) {
        nameRank = rank;
        startup.name = unescapeValue(value);
      }
    }
  }
  if (type != "Application" || hidden == "true") return;
  const std::string program = execProgram(exec);
  if (program.empty()) return;
  entry.inTerminal = terminal == "true";
  startup.notify = startupNotify == "true";
  startup.refuses = startupNotify == "false";
  entry.startup = std::move(startup);
  entry.programs.push_back(program);
  if (program[0] == '/') {
    char resolved[PATH_MAX];
    if (realpath(program.c_str(), resolved) && program != resolved) entry.programs.emplace_back(resolved);
  }
}

void registerEntry(DesktopIndex& index, size_t position) {
  for (const std::string& program : index.entries[position].programs)
    index.entriesByProgram[program].push_back(position);
}

void unregisterEntry(DesktopIndex& index, size_t position) {
  for (const std::string& program : index.entries[position].programs) {
    auto it = index.entriesByProgram.find(program);
    if (it == index.entriesByProgram.end()) continue;
    std::vector<size_t>& positions = it->second;
    positions.erase(std::remove(positions.begin(), positions.end(), position), positions.end());
    if (positions.empty()) index.entriesByProgram.erase(it);
  }
}

// Only entries that name a program are kept: the others cannot answer.
void indexDesktopFile(const std::string& path, DesktopIndex& index, const timespec& now) {
  IndexedEntry entry;
  entry.path = path;
  identifyEntryFile(entry.path, entry.link, entry.target);
  readDesktopFile(entry, now);
  if (entry.programs.empty()) return;
  index.entries.push_back(std::move(entry));
  registerEntry(index, index.entries.size() - 1);
}

// Reads one applications/ directory and its subdirectories.  An entry's id is
// its path below applications/ and the first directory holding an id wins,
// which is how a user's own entry hides or overrides the system's.
void indexDirectory(const std::string& root, const std::string& relative, int depth, DesktopIndex& index,
                    std::set<std::string>& seenIds, const timespec& now) {
  const std::string directory = relative.empty() ? root : root + "/" + relative;
  index.times[directory] = modificationTime(directory);
  DIR* listing = opendir(directory.c_str());
  if (!listing) return;
  std::vector<std::string> names;
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  (void)closedir(listing);  // read-only listing
  for (const std::string& name : names) {
    const std::string id = relative.empty() ? name : relative + "/" + name;
    const std::string path = root + "/" + id;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth < kMaxApplicationDepth) indexDirectory(root, id, depth + 1, index, seenIds, now);
      continue;
    }
    if (name.size() < 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
    std::string dashedId = id;
    for (char& c : dashedId)
      if (c == '/') c = '-';
    if (!seenIds.insert(dashedId).second) continue;
    indexDesktopFile(path, index, now);
  }
}

bool indexIsCurrent(const std::vector<std::string>& directories) {
  if (!desktopIndexBuilt || desktopIndex.racy || desktopIndex.directories != directories) return false;
  for (const auto& [directory, time] : desktopIndex.times)
    if (!sameTime(modificationTime(directory), time)) return false;
  return true;
}

DesktopIndex& currentDesktopIndex() {
  const std::vector<std::string> directories = applicationDirectories();
  if (indexIsCurrent(directories)) return desktopIndex;
  DesktopIndex fresh;
  fresh.directories = directories;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::set<std::string> seenIds;
  for (const std::string& directory : directories) indexDirectory(directory, "", 0, fresh, seenIds, now);
  for (const auto& [directory, time] : fresh.times)
    if (isRacyTime(time, now)) fresh.racy = true;
  desktopIndex = std::move(fresh);
  desktopIndexBuilt = true;
  return desktopIndex;
}

void appendDataDirectory(const std::string& base, std::vector<std::string>& directories) {
  // Relative entries are invalid in these variables and are ignored.
  if (base.empty() || base[0] != '/') return;
  const std::string directory = base + "/applications";
  for (const std::string& known : directories)
    if (known == directory) return;
  directories.push_back(directory);
}

}  // namespace

std::vector<std::string> applicationDirectories() {
  std::vector<std::string> directories;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) {
    appendDataDirectory(dataHome, directories);
  } else if (const std::string home = homeDirectory(); !home.empty()) {
    appendDataDirectory(home + "/.local/share", directories);
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    appendDataDirectory(list.substr(start, end - start), directories);
    start = end + 1;
  }
  return directories;
}

namespace {

// What the entries naming program say, -1 when there are none.  Directory
// times do not show an entry edited in place or a link given a new target,
// so each of these few entries is checked against its identity and read again
// when it changed; entries that name other programs are not touched, which
// keeps a start's cost apart from the number of entries installed.
// The positions of the entries naming program, each read again first if its
// file changed; nullptr when there are none.
const std::vector<size_t>* currentEntriesFor(DesktopIndex& index, const std::string& program) {
  auto it = index.entriesByProgram.find(program);
  if (it == index.entriesByProgram.end()) return nullptr;
  const std::vector<size_t> positions = it->second;  // a copy: reading again may change the list
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  for (size_t position : positions) {
    IndexedEntry& entry = index.entries[position];
    FileIdentity link, target;
    identifyEntryFile(entry.path, link, target);
    if (!entry.racy && sameIdentity(link, entry.link) && sameIdentity(target, entry.target)) continue;
    unregisterEntry(index, position);
    entry.link = link;
    entry.target = target;
    readDesktopFile(entry, now);
    registerEntry(index, position);
  }
  it = index.entriesByProgram.find(program);
  return it == index.entriesByProgram.end() ? nullptr : &it->second;
}

// The entries that run the program at path: those naming the path, else its
// real path, else, as an entry that names its program without a directory
// runs whichever one the search path finds, its name alone.
const std::vector<size_t>* entriesRunning(DesktopIndex& index, const std::string& path) {
  if (const std::vector<size_t>* found = currentEntriesFor(index, path)) return found;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved))
    if (const std::vector<size_t>* found = currentEntriesFor(index, resolved)) return found;
  return currentEntriesFor(index, baseName(path));
}

}  // namespace

int desktopEntryKind(const std::string& path) {
  DesktopIndex& index = currentDesktopIndex();
  const std::vector<size_t>* positions = entriesRunning(index, path);
  if (positions == nullptr) return -1;
  // When entries disagree about one program, the terminal wins: a graphical
  // program in a spare terminal still works, a text program without one is
  // invisible.
  bool inTerminal = false;
  for (size_t position : *positions) inTerminal = inTerminal || index.entries[position].inTerminal;
  return inTerminal ? 0 : 1;
}

std::optional<StartupTraits> desktopEntryStartup(const std::string& path) {
  DesktopIndex& index = currentDesktopIndex();
  const std::vector<size_t>* positions = entriesRunning(index, path);
  if (positions == nullptr) return std::nullopt;
  // Of several entries, the most important one that takes part speaks: the
  // positions follow the directories' order.
  std::vector<size_t> ordered = *positions;
  std::sort(ordered.begin(), ordered.end());
  for (size_t position : ordered) {
    const StartupTraits& traits = index.entries[position].startup;
    if (traits.notify || !traits.wmClass.empty()) return traits;
  }
  return index.entries[ordered.front()].startup;
}

}  // namespace platform
