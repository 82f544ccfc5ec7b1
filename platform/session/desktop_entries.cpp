#include "platform/session/desktop_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/api/run_state.h"
#include "platform/session/argument_words.h"
#include "platform/session/program_lookup.h"

// The index says no more than which entry files may run a program: a small
// number (a hash of the program's name) and the file's name per entry.  A
// start reads the few files it points to again, so what it acts on is the
// file as it is now, and an entry edited in place needs no bookkeeping of
// file identities.  That keeps 50,000 entries within about 1 MiB.
//
// The desktop backend builds the index while the program is idle, a slice of
// at most a millisecond at a time, once its window has been drawn.  A start
// that comes before the index is complete, or after one of the directories
// changed, looks the one program up in the last complete index and in the
// entry named after it (the usual "prog.desktop"), and has the index built
// again in the background.  Without such a backend (tests, the headless
// backend, the benchmarks) a start builds a missing or outdated index
// itself, as a start always did.

namespace platform {
namespace {

// Limits that keep a damaged or hostile tree of entries from making us read much.
constexpr off_t kMaxDesktopFileBytes = 1 << 20;
constexpr int kMaxApplicationDepth = 4;
constexpr std::string_view kSuffix = ".desktop";
// Entry names share their start ("org.gnome.", "kde4-"): the starts are kept
// once, up to this many, and a name refers to its start by number.
constexpr size_t kMostNameStarts = 4096;
// Every this many entries the offset of the name is kept, so a name is found
// by walking at most this many.
constexpr uint32_t kNameMarkEvery = 32;

uint64_t hash64(std::string_view text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint32_t programKey(std::string_view program) {
  const uint64_t h = hash64(program);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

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

// A directory changed within this many seconds before it was read may change
// again within the same tick of the file system's clock, leaving its time as
// it was; an index read that close to a change is read again next time.  A
// time further ahead of the clock (a clock set back since) is no such risk:
// any change gives the directory the time of the change, which differs.
constexpr time_t kRacySeconds = 2;

bool isRacyTime(const timespec& time, const timespec& now) {
  return time.tv_sec >= 0 && time.tv_sec + kRacySeconds >= now.tv_sec &&
         time.tv_sec <= now.tv_sec + kRacySeconds;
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

// What one entry file says, as far as a start needs it.
struct ParsedEntry {
  std::string program;  // empty: the entry runs no program we can tell
  bool inTerminal = false;
  StartupTraits startup;
};

// The [Desktop Entry] group of an entry file's text.
ParsedEntry parseDesktopEntry(std::string_view text, const std::vector<std::string>& localeKeys) {
  bool inMainGroup = false;
  std::string_view type, exec, terminal, hidden, startupNotify;
  StartupTraits startup;
  size_t nameRank = localeKeys.size() + 1;  // how well the name taken matches, 0 best
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (key == "Type") type = value;
    if (key == "Exec") exec = value;
    if (key == "Terminal") terminal = value;
    if (key == "Hidden") hidden = value;
    if (key == "StartupNotify") startupNotify = value;
    if (key == "StartupWMClass") startup.wmClass = unescapeValue(std::string(value));
    if (key == "Icon") startup.icon = unescapeValue(std::string(value));
    if (key == "Name" || (key.size() > 6 && key.substr(0, 5) == "Name[" && key.back() == ']')) {
      size_t rank = localeKeys.size();  // the plain Name
      if (key != "Name") {
        const auto match = std::find(localeKeys.begin(), localeKeys.end(), key.substr(5, key.size() - 6));
        rank = match == localeKeys.end() ? localeKeys.size() + 1 : size_t(match - localeKeys.begin());
      }
      if (rank < nameRank) {
        nameRank = rank;
        startup.name = unescapeValue(std::string(value));
      }
    }
  }
  ParsedEntry entry;
  if (type != "Application" || hidden == "true") return entry;
  entry.program = execProgram(unescapeValue(std::string(exec)));
  if (entry.program.empty()) return entry;
  entry.inTerminal = terminal == "true";
  startup.notify = startupNotify == "true";
  startup.refuses = startupNotify == "false";
  entry.startup = std::move(startup);
  return entry;
}

// The whole of an ordinary entry file of sane size into buffer.  Not
// blocking on a pipe that is named like an entry.
bool readEntryFile(const std::string& path, std::string& buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxDesktopFileBytes;
  if (ok) {
    buffer.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t got = read(fd, buffer.data() + done, buffer.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    buffer.resize(done);  // a file cut short meanwhile is read as it now is
  }
  (void)close(fd);  // read-only: nothing to lose on close
  return ok;
}

// The programs an entry names: as written, and for a path its real path.
std::vector<std::string> programsNamed(const std::string& program) {
  std::vector<std::string> programs{program};
  if (program[0] == '/') {
    char resolved[PATH_MAX];
    if (realpath(program.c_str(), resolved) && program != resolved) programs.emplace_back(resolved);
  }
  return programs;
}

struct DirectoryTime {
  std::string path;
  timespec time;
};

// The entries that name a program, in the order of importance: the
// directories' order, then the order each was read in.
struct DesktopIndex {
  uint64_t number = 0;                     // a new one for each index built
  std::vector<std::string> roots;          // the applications/ directories it was built from
  std::vector<DirectoryTime> directories;  // every directory read, with its time then
  bool racy = false;                       // some directory changed too shortly before it was read
  std::vector<uint32_t> keys;              // per entry: the key of the program it names as written
  std::vector<std::pair<uint32_t, uint32_t>> moreKeys;  // the key of a named path's real path, the entry
  std::vector<uint32_t> rootStarts;                     // the first entry of each root
  std::vector<std::string> nameStarts;                  // number 0 is the empty start
  // Per entry: its start's number (two bytes), the rest of its path below
  // the root without ".desktop", a NUL.
  std::string names;
  std::vector<uint32_t> nameMarks;  // where the name of every kNameMarkEvery-th entry begins

  size_t bytes() const {
    size_t total = sizeof *this + keys.capacity() * sizeof(uint32_t) + moreKeys.capacity() * 8 +
                   rootStarts.capacity() * 4 + names.capacity() + nameMarks.capacity() * 4;
    for (const std::string& start : nameStarts) total += sizeof start + start.capacity();
    for (const DirectoryTime& d : directories) total += sizeof d + d.path.capacity();
    return total;
  }

  // The entry file's path.
  std::string pathOf(uint32_t entry) const {
    const size_t root =
        size_t(std::upper_bound(rootStarts.begin(), rootStarts.end(), entry) - rootStarts.begin()) - 1;
    size_t at = nameMarks[entry / kNameMarkEvery];
    for (uint32_t i = entry - entry % kNameMarkEvery; i < entry; ++i) at = names.find('\0', at + 2) + 1;
    const size_t start = static_cast<unsigned char>(names[at]) | static_cast<unsigned char>(names[at + 1])
                                                                     << 8;
    return roots[root] + "/" + nameStarts[start] + std::string(names.c_str() + at + 2) + std::string(kSuffix);
  }

  uint32_t rootOf(uint32_t entry) const {
    return uint32_t(std::upper_bound(rootStarts.begin(), rootStarts.end(), entry) - rootStarts.begin()) - 1;
  }
};

// Builds an index a step at a time: a step reads one directory entry, and
// at most one file, or does one part of the finish.  An entry's id is its
// path below applications/ with "/" read as "-", and the first directory
// holding an id wins, which is how a user's own entry hides or overrides the
// system's.  The earlier directories are asked for the id itself (the same
// path, or the flat name of the id), which costs a look-up in each per entry
// of the later ones, usually the system's few, and holds no set of ids.
class IndexBuilder {
 public:
  explicit IndexBuilder(std::vector<std::string> roots) : localeKeys_(messageLocaleKeys()) {
    index_.roots = std::move(roots);
    index_.nameStarts.emplace_back();
    clock_gettime(CLOCK_REALTIME, &now_);
  }
  ~IndexBuilder() {
    if (listing_) (void)closedir(listing_);  // read-only listing
  }
  IndexBuilder(const IndexBuilder&) = delete;
  IndexBuilder& operator=(const IndexBuilder&) = delete;

  const std::vector<std::string>& roots() const { return index_.roots; }

  // false once the index is complete.
  bool step() {
    if (listing_ == nullptr) return openNextDirectory();
    const dirent* item = readdir(listing_);
    if (item == nullptr) {
      (void)closedir(listing_);  // read-only listing
      listing_ = nullptr;
      return true;
    }
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") return true;
    const std::string id = relative_.empty() ? std::string(name) : relative_ + "/" + std::string(name);
    const std::string path = index_.roots[root_ - 1] + "/" + id;
    bool directory = item->d_type == DT_DIR;
    if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
      struct stat st;
      if (stat(path.c_str(), &st) != 0) return true;
      directory = S_ISDIR(st.st_mode);
    }
    if (directory) {
      if (depth_ < kMaxApplicationDepth) left_.push_back({id, depth_ + 1});
      return true;
    }
    if (name.size() < kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return true;
    if (shadowed(id)) return true;
    if (!readEntryFile(path, buffer_)) return true;
    const ParsedEntry entry = parseDesktopEntry(buffer_, localeKeys_);
    if (!entry.program.empty()) addEntry(std::string_view(id).substr(0, id.size() - kSuffix.size()), entry);
    return true;
  }

  DesktopIndex finish() {
    static uint64_t built = 0;
    index_.number = ++built;
    for (const DirectoryTime& d : index_.directories)
      if (isRacyTime(d.time, now_)) index_.racy = true;
    index_.moreKeys.shrink_to_fit();
    index_.nameMarks.shrink_to_fit();
    return std::move(index_);
  }

 private:
  struct Pending {
    std::string relative;
    int depth;
  };

  // Whether a directory before the one being read has this id.
  bool shadowed(const std::string& id) const {
    std::string dashed = id;
    std::replace(dashed.begin(), dashed.end(), '/', '-');
    for (size_t earlier = 0; earlier + 1 < root_; ++earlier) {
      const std::string& root = index_.roots[earlier];
      if (access((root + "/" + id).c_str(), F_OK) == 0) return true;
      if (dashed != id && access((root + "/" + dashed).c_str(), F_OK) == 0) return true;
    }
    return false;
  }

  // The vectors grew by doubling; what they do not use goes, one in each
  // step, as each is a copy of up to a megabyte.
  bool finishStep() {
    switch (finishing_++) {
      case 0:
        index_.keys.shrink_to_fit();
        return true;
      case 1:
        index_.names.shrink_to_fit();
        return true;
      default:
        return false;
    }
  }

  bool openNextDirectory() {
    if (left_.empty()) {
      if (root_ == index_.roots.size()) return finishStep();
      index_.rootStarts.push_back(static_cast<uint32_t>(index_.keys.size()));
      ++root_;
      left_.push_back({"", 0});
    }
    relative_ = std::move(left_.back().relative);
    depth_ = left_.back().depth;
    left_.pop_back();
    const std::string directory =
        relative_.empty() ? index_.roots[root_ - 1] : index_.roots[root_ - 1] + "/" + relative_;
    index_.directories.push_back({directory, modificationTime(directory)});
    listing_ = opendir(directory.c_str());
    return true;
  }

  void addEntry(std::string_view name, const ParsedEntry& entry) {
    const uint32_t number = static_cast<uint32_t>(index_.keys.size());
    if (number % kNameMarkEvery == 0) index_.nameMarks.push_back(static_cast<uint32_t>(index_.names.size()));
    const size_t cut = name.find_last_of("./-");
    size_t start = 0;
    if (cut != std::string_view::npos) {
      const std::string_view head = name.substr(0, cut + 1);
      const auto known = startNumbers_.find(std::string(head));
      if (known != startNumbers_.end()) {
        start = known->second;
      } else if (index_.nameStarts.size() < kMostNameStarts) {
        start = index_.nameStarts.size();
        index_.nameStarts.emplace_back(head);
        startNumbers_.emplace(std::string(head), start);
      }
    }
    if (start != 0) name.remove_prefix(index_.nameStarts[start].size());
    index_.names += static_cast<char>(start & 0xFF);
    index_.names += static_cast<char>(start >> 8);
    index_.names += name;
    index_.names += '\0';
    const std::vector<std::string> programs = programsNamed(entry.program);
    index_.keys.push_back(programKey(programs[0]));
    if (programs.size() > 1) index_.moreKeys.emplace_back(programKey(programs[1]), number);
  }

  DesktopIndex index_;
  std::vector<std::string> localeKeys_;
  timespec now_{};
  size_t root_ = 0;  // one past the root being read
  std::vector<Pending> left_;
  DIR* listing_ = nullptr;
  std::string relative_;
  int depth_ = 0;
  int finishing_ = 0;
  std::unordered_map<std::string, size_t> startNumbers_;
  std::string buffer_;
};

// The index's state in the process.
struct DesktopIndexState {
  bool inBackground = false;               // the backend builds the index when idle
  std::optional<DesktopIndex> complete;    // the last complete index
  std::unique_ptr<IndexBuilder> building;  // one being built, in the background
};

DesktopIndexState& indexState() {
  static DesktopIndexState state;
  return state;
}

// The index is read again in the next run, which may look at other
// directories; who builds it stays as the backend said.
const bool desktopIndexResets = registerRunStateReset([] {
  indexState().complete.reset();
  indexState().building.reset();
});

bool isCurrent(const DesktopIndex& index, const std::vector<std::string>& roots) {
  if (index.racy || index.roots != roots) return false;
  for (const DirectoryTime& d : index.directories)
    if (!sameTime(modificationTime(d.path), d.time)) return false;
  return true;
}

void completeBuild() {
  DesktopIndexState& state = indexState();
  state.complete = state.building->finish();
  state.building.reset();
  // What the build held for a while (the ids seen, the file's bytes, the
  // vectors' growth) goes back to the system rather than staying resident.
  (void)malloc_trim(0);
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

// The entry files that may run the program at path, as (path, importance).
struct Candidate {
  std::string path;
  uint64_t order;  // the root, then the place in it
};

// The entries whose key is one of three: the scan that every start makes,
// sixteen keys at a time, so that it stays a small part of a start with
// 50,000 entries (some 100,000 instructions).
void findKeys(const std::vector<uint32_t>& keys, const uint32_t wanted[3], std::vector<uint32_t>& found) {
  typedef uint32_t Lanes __attribute__((vector_size(16)));
  const Lanes a = {wanted[0], wanted[0], wanted[0], wanted[0]};
  const Lanes b = {wanted[1], wanted[1], wanted[1], wanted[1]};
  const Lanes c = {wanted[2], wanted[2], wanted[2], wanted[2]};
  auto isWanted = [wanted](uint32_t key) { return key == wanted[0] || key == wanted[1] || key == wanted[2]; };
  const size_t n = keys.size();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes l[4];
    std::memcpy(l, keys.data() + i, sizeof l);
    const Lanes hits =
        Lanes((l[0] == a) | (l[0] == b) | (l[0] == c) | (l[1] == a) | (l[1] == b) | (l[1] == c) |
              (l[2] == a) | (l[2] == b) | (l[2] == c) | (l[3] == a) | (l[3] == b) | (l[3] == c));
    uint64_t half[2];
    std::memcpy(half, &hits, sizeof half);
    if ((half[0] | half[1]) == 0) continue;
    for (size_t j = i; j < i + 16; ++j)
      if (isWanted(keys[j])) found.push_back(static_cast<uint32_t>(j));
  }
  for (; i < n; ++i)
    if (isWanted(keys[i])) found.push_back(static_cast<uint32_t>(i));
}

void addCandidates(const DesktopIndex& index, const uint32_t wanted[3], std::vector<Candidate>& out) {
  std::vector<uint32_t> found;
  findKeys(index.keys, wanted, found);
  for (const auto& [key, entry] : index.moreKeys)
    if (key == wanted[0] || key == wanted[1] || key == wanted[2]) found.push_back(entry);
  for (uint32_t entry : found)
    out.push_back({index.pathOf(entry), uint64_t(index.rootOf(entry)) << 32 | entry});
}

// The one program's lookup without a current index: the entry named after it,
// in the first directory that has one.
void addGuessedCandidate(const std::vector<std::string>& roots, const std::string& name,
                         std::vector<Candidate>& out) {
  for (size_t root = 0; root < roots.size(); ++root) {
    const std::string path = roots[root] + "/" + name + std::string(kSuffix);
    if (access(path.c_str(), F_OK) != 0) continue;
    out.push_back({path, uint64_t(root) << 32 | 0xFFFFFFFFu});
    return;
  }
}

// What the reading of the start under way (DesktopEntryReading) found.
struct StartReading {
  int depth = 0;
  std::thread::id thread;
  std::string path;
  bool found = false;
  std::vector<ParsedEntry> entries;
};
StartReading& startReading() {
  static StartReading reading;
  return reading;
}

std::vector<ParsedEntry> readEntriesRunning(const std::string& path);

// The entries that run the program at path, most important first: those
// naming the path, else its real path, else, as an entry that names its
// program without a directory runs whichever one the search path finds, its
// name alone.  Each is read from its file now, once a start: within one
// (DesktopEntryReading) a later look-up takes the first one's answer.
std::vector<ParsedEntry> entriesRunning(const std::string& path) {
  StartReading& reading = startReading();
  const bool kept = reading.depth > 0 && reading.thread == std::this_thread::get_id();
  if (kept && reading.found && reading.path == path) return reading.entries;
  std::vector<ParsedEntry> entries = readEntriesRunning(path);
  if (kept) {
    reading.path = path;
    reading.entries = entries;
    reading.found = true;
  }
  return entries;
}

std::vector<ParsedEntry> readEntriesRunning(const std::string& path) {
  DesktopIndexState& state = indexState();
  const std::vector<std::string> roots = applicationDirectories();
  const bool current = state.complete && isCurrent(*state.complete, roots);
  if (!current && !state.inBackground) {
    state.building = std::make_unique<IndexBuilder>(roots);
    while (state.building->step()) {
    }
    completeBuild();
  } else if (!current && !(state.building && state.building->roots() == roots)) {
    state.building = std::make_unique<IndexBuilder>(roots);
  }
  // An index found current a moment ago is current still.
  const bool exact = current || (state.complete && isCurrent(*state.complete, roots));

  char buffer[PATH_MAX];
  const std::string resolved = realpath(path.c_str(), buffer) ? buffer : "";
  const std::string name = baseName(path);
  std::vector<Candidate> candidates;
  if (state.complete) {
    // A program started again: what the index names for it is kept from the
    // one scan to the next as long as the index is the same.  The files are
    // read again.
    static uint64_t scannedIndex = 0;
    static std::string scannedPath;
    static std::vector<Candidate> scanned;
    if (scannedIndex != state.complete->number || scannedPath != path) {
      scanned.clear();
      const uint32_t wanted[3] = {programKey(path), programKey(resolved), programKey(name)};
      addCandidates(*state.complete, wanted, scanned);
      scannedIndex = state.complete->number;
      scannedPath = path;
    }
    candidates = scanned;
  }
  if (!exact) addGuessedCandidate(roots, name, candidates);
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.order < b.order; });

  const std::vector<std::string> localeKeys = messageLocaleKeys();
  std::vector<ParsedEntry> byPath, byResolved, byName;
  std::string text;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0 && candidates[i].path == candidates[i - 1].path) continue;
    if (!readEntryFile(candidates[i].path, text)) continue;
    ParsedEntry entry = parseDesktopEntry(text, localeKeys);
    if (entry.program.empty()) continue;
    const std::vector<std::string> programs = programsNamed(entry.program);
    auto names = [&programs](const std::string& p) {
      return !p.empty() && std::find(programs.begin(), programs.end(), p) != programs.end();
    };
    if (names(path))
      byPath.push_back(std::move(entry));
    else if (names(resolved))
      byResolved.push_back(std::move(entry));
    else if (names(name))
      byName.push_back(std::move(entry));
  }
  if (!byPath.empty()) return byPath;
  if (!byResolved.empty()) return byResolved;
  return byName;
}

}  // namespace

DesktopEntryReading::DesktopEntryReading() {
  StartReading& reading = startReading();
  if (reading.depth++ == 0) {
    reading.thread = std::this_thread::get_id();
    reading.found = false;
  }
}

DesktopEntryReading::~DesktopEntryReading() {
  StartReading& reading = startReading();
  if (--reading.depth == 0) {
    reading.found = false;
    reading.entries.clear();
  }
}

int desktopEntryKind(const std::string& path) {
  const std::vector<ParsedEntry> entries = entriesRunning(path);
  if (entries.empty()) return -1;
  // When entries disagree about one program, the terminal wins: a graphical
  // program in a spare terminal still works, a text program without one is
  // invisible.
  for (const ParsedEntry& entry : entries)
    if (entry.inTerminal) return 0;
  return 1;
}

std::optional<StartupTraits> desktopEntryStartup(const std::string& path) {
  const std::vector<ParsedEntry> entries = entriesRunning(path);
  if (entries.empty()) return std::nullopt;
  // Of several entries, the most important one that takes part speaks.
  for (const ParsedEntry& entry : entries)
    if (entry.startup.notify || !entry.startup.wmClass.empty()) return entry.startup;
  return entries.front().startup;
}

void buildDesktopIndexWhenIdle(bool inBackground) {
  DesktopIndexState& state = indexState();
  state.inBackground = inBackground;
  state.complete.reset();
  state.building.reset();
}

bool desktopIndexWorkPending() {
  const DesktopIndexState& state = indexState();
  return state.inBackground && (state.building || !state.complete);
}

void advanceDesktopIndex(uint64_t budgetMicroseconds) {
  DesktopIndexState& state = indexState();
  if (!desktopIndexWorkPending()) return;
  if (!state.building) state.building = std::make_unique<IndexBuilder>(applicationDirectories());
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (!state.building->step()) {
      completeBuild();
      return;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t spent = (now.tv_sec - start.tv_sec) * 1000000 + (now.tv_nsec - start.tv_nsec) / 1000;
    if (spent >= static_cast<int64_t>(budgetMicroseconds)) return;
  }
}

size_t desktopIndexBytes() {
  const DesktopIndexState& state = indexState();
  return state.complete ? state.complete->bytes() : 0;
}

}  // namespace platform
