#include "platform/session/program_kind.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "platform/session/argument_words.h"
#include "platform/session/program_lookup.h"
#include "platform/session/session_errors.h"

namespace platform {
namespace {

// Limits that keep a damaged or hostile file from making us read much.
constexpr size_t kMaxProgramHeaders = 4096;
constexpr size_t kMaxDynamicBytes = 1 << 20;
constexpr size_t kMaxStringTableBytes = 1 << 20;
constexpr off_t kMaxDesktopFileBytes = 1 << 20;
constexpr int kMaxApplicationDepth = 4;

class FileReader {
 public:
  explicit FileReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileReader() {
    if (fd_ >= 0) (void)close(fd_);  // read-only: nothing to lose on close
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool ok() const { return fd_ >= 0; }
  // Reads exactly size bytes at offset, or fails.
  bool readAt(uint64_t offset, void* buffer, size_t size) const {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
      if (offset > static_cast<uint64_t>(LLONG_MAX)) return false;
      const ssize_t got = pread(fd_, out, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      size -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

// The ELF walk for one class (32- or 64-bit), native byte order only: a file
// in the other order cannot run here anyway.
template <typename Ehdr, typename Phdr, typename Dyn>
std::vector<std::string> neededOf(const FileReader& file) {
  std::vector<std::string> needed;
  Ehdr header;
  if (!file.readAt(0, &header, sizeof header)) return needed;
  if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0 || header.e_phnum > kMaxProgramHeaders)
    return needed;
  std::vector<Phdr> segments(header.e_phnum);
  if (!file.readAt(header.e_phoff, segments.data(), segments.size() * sizeof(Phdr))) return needed;

  const Phdr* dynamic = nullptr;
  for (const Phdr& segment : segments)
    if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
  if (!dynamic || dynamic->p_filesz == 0 || dynamic->p_filesz > kMaxDynamicBytes) return needed;
  std::vector<Dyn> entries(dynamic->p_filesz / sizeof(Dyn));
  if (entries.empty() || !file.readAt(dynamic->p_offset, entries.data(), entries.size() * sizeof(Dyn)))
    return needed;

  uint64_t stringTableAddress = 0;
  uint64_t stringTableSize = 0;
  std::vector<uint64_t> nameOffsets;
  for (const Dyn& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED) nameOffsets.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_STRTAB) stringTableAddress = entry.d_un.d_ptr;
    if (entry.d_tag == DT_STRSZ) stringTableSize = entry.d_un.d_val;
  }
  if (nameOffsets.empty() || stringTableSize == 0 || stringTableSize > kMaxStringTableBytes) return needed;

  // DT_STRTAB is an address in memory; the loadable segment holding it says
  // where that is in the file.
  uint64_t stringTableOffset = 0;
  bool mapped = false;
  for (const Phdr& segment : segments) {
    if (segment.p_type != PT_LOAD) continue;
    if (stringTableAddress >= segment.p_vaddr && stringTableAddress - segment.p_vaddr < segment.p_filesz &&
        stringTableSize <= segment.p_filesz - (stringTableAddress - segment.p_vaddr)) {
      stringTableOffset = segment.p_offset + (stringTableAddress - segment.p_vaddr);
      mapped = true;
      break;
    }
  }
  if (!mapped) return needed;
  std::string strings(stringTableSize, '\0');
  if (!file.readAt(stringTableOffset, strings.data(), strings.size())) return needed;
  for (uint64_t offset : nameOffsets) {
    if (offset >= strings.size()) continue;
    needed.emplace_back(strings.c_str() + offset, strnlen(strings.c_str() + offset, strings.size() - offset));
  }
  return needed;
}

// ---- Desktop entries ---------------------------------------------------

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

// Reads the [Desktop Entry] group of entry.path into entry, whose identities
// the caller has just taken: taken before the file is read, a change made
// while it is read shows as a changed identity next time.
void readDesktopFile(IndexedEntry& entry, const timespec& now) {
  entry.racy = isRacyIdentity(entry.link, now) || isRacyIdentity(entry.target, now);
  entry.programs.clear();
  entry.inTerminal = false;

  if (entry.target.size < 0 || !S_ISREG(entry.target.mode) || entry.target.size > kMaxDesktopFileBytes)
    return;
  FileReader file(entry.path);
  if (!file.ok()) return;
  std::string text(static_cast<size_t>(entry.target.size), '\0');
  if (!file.readAt(0, text.data(), text.size())) return;

  bool inMainGroup = false;
  std::string type, exec, terminal, hidden;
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
  }
  if (type != "Application" || hidden == "true") return;
  const std::string program = execProgram(exec);
  if (program.empty()) return;
  entry.inTerminal = terminal == "true";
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
int entryKindFor(DesktopIndex& index, const std::string& program) {
  auto it = index.entriesByProgram.find(program);
  if (it == index.entriesByProgram.end()) return -1;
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
  if (it == index.entriesByProgram.end()) return -1;
  // When entries disagree about one program, the terminal wins: a graphical
  // program in a spare terminal still works, a text program without one is
  // invisible.
  bool inTerminal = false;
  for (size_t position : it->second) inTerminal = inTerminal || index.entries[position].inTerminal;
  return inTerminal ? 0 : 1;
}

}  // namespace

int desktopEntryKind(const std::string& path) {
  DesktopIndex& index = currentDesktopIndex();
  if (int kind = entryKindFor(index, path); kind >= 0) return kind;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved))
    if (int kind = entryKindFor(index, resolved); kind >= 0) return kind;
  // An entry that names its program without a directory runs whichever one
  // the search path finds, so the name alone matches.
  return entryKindFor(index, baseName(path));
}

std::vector<std::string> neededLibraries(const std::string& path) {
  FileReader file(path);
  unsigned char ident[EI_NIDENT];
  if (!file.ok() || !file.readAt(0, ident, sizeof ident)) return {};
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
  const unsigned char nativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  if (ident[EI_DATA] != nativeOrder) return {};
  if (ident[EI_CLASS] == ELFCLASS64) return neededOf<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(file);
  if (ident[EI_CLASS] == ELFCLASS32) return neededOf<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(file);
  return {};
}

bool isDisplayLibrary(const std::string& soname) {
  static const char* const prefixes[] = {
      "libX11.so",    "libX11-xcb.so",        "libxcb.so",        "libxcb-",          "libXt.so",
      "libXm.so",     "libwayland-client.so", "libgtk-",          "libgdk-",          "libSDL2-",
      "libSDL-",      "libglfw.so",           "libfltk",          "libwx_gtk",        "libQt5Gui.so",
      "libQt6Gui.so", "libQtGui.so",          "libQt5Widgets.so", "libQt6Widgets.so", "libQtWidgets.so"};
  for (const char* prefix : prefixes)
    if (soname.rfind(prefix, 0) == 0) return true;
  return false;
}

namespace {

// How the probe child tells the launcher why it did not reach exec's end.
enum ProbeReport : int { kProbeUntraceable = 1, kProbeExecFailed = 2 };

struct ProbeMessage {
  int kind;
  int error;
};

void writeProbeMessage(int fd, ProbeReport kind, int error) {
  const ProbeMessage message{kind, error};
  while (write(fd, &message, sizeof message) < 0 && errno == EINTR) {
  }
}

pid_t waitForChild(pid_t child, int* status) {
  pid_t got;
  do {
    got = waitpid(child, status, __WALL);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Ends a traced probe child; it is stopped, so only SIGKILL moves it.
void endProbe(pid_t child) {
  (void)kill(child, SIGKILL);
  int status = 0;
  while (waitForChild(child, &status) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
}

// Whether cmdline, the argument block of the probe after its exec, still
// begins with path: the kernel loaded the file itself.  For a script (or a
// format that the kernel hands to an interpreter) the interpreter's name
// comes first, and the file's own name only after it.
bool loadedItself(pid_t child, const std::string& path) {
  const std::string name = "/proc/" + std::to_string(child) + "/cmdline";
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // cannot tell: left to exec, as before
  std::string head(path.size() + 1, '\0');
  size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t got = read(fd, head.data() + filled, head.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  (void)close(fd);  // read-only
  return filled == head.size() && head.compare(0, path.size(), path) == 0 && head.back() == '\0';
}

// Asks exec whether a program that may not be read runs: a traced child
// stops at exec's end, before the program's first instruction.
APIRET probeUnreadableProgram(const std::string& path) {
  // Everything the child needs is made before the fork: between fork and
  // exec it makes system calls only.
  std::string pathCopy = path;
  char* const argv[] = {pathCopy.data(), nullptr};
  char* const envp[] = {nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return NO_ERROR;
  const pid_t child = fork();
  if (child < 0) {
    (void)close(report[0]);  // unused: no child
    (void)close(report[1]);
    return NO_ERROR;
  }
  if (child == 0) {
    (void)close(report[0]);
    // Untraced, exec would run the program: then there is no probe at all.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0) {
      writeProbeMessage(report[1], kProbeUntraceable, errno);
      _exit(126);
    }
    execve(argv[0], argv, envp);
    writeProbeMessage(report[1], kProbeExecFailed, errno);
    _exit(127);
  }
  (void)close(report[1]);  // the child's

  APIRET code = NO_ERROR;
  int status = 0;
  bool ended = false;
  bool stoppedBeforeExec = false;
  bool reachedExec = false;
  while (waitForChild(child, &status) == child) {
    ended = WIFEXITED(status) || WIFSIGNALED(status);
    if (ended) break;
    if (!WIFSTOPPED(status)) continue;
    if (!stoppedBeforeExec && WSTOPSIG(status) == SIGSTOP) {
      // Stop at exec's end, before the new program's first instruction, and
      // take the child along if the launcher dies meanwhile.
      stoppedBeforeExec = true;
      if (ptrace(PTRACE_SETOPTIONS, child, nullptr,
                 reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL))) != 0)
        break;
    } else if (stoppedBeforeExec && status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      reachedExec = true;
      if (!loadedItself(child, path)) code = ERROR_ACCESS_DENIED;
      break;
    }
    // Any other stop is a signal meant for nobody: it is not passed on.
    if (ptrace(PTRACE_CONT, child, nullptr, nullptr) != 0) break;
  }
  if (!ended) endProbe(child);

  if (!reachedExec) {
    ProbeMessage message{};
    ssize_t got;
    do {
      got = read(report[0], &message, sizeof message);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof message) && message.kind == kProbeExecFailed)
      code = sessionErrorFromErrno(message.error);
  }
  (void)close(report[0]);  // read to its end
  return code;
}

}  // namespace

APIRET unreadableProgramError(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    (void)close(fd);  // read-only
    return NO_ERROR;
  }
  if (errno != EACCES && errno != EPERM) return NO_ERROR;  // not this question
  return probeUnreadableProgram(path);
}

APIRET executableFormatError(const std::string& path, const std::string& home) {
  // The kernel reads no more of a "#!" line than this.
  char head[256];
  ssize_t got = -1;
  {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A program may be runnable without being readable (mode 0111): the
    // kernel loads a binary whatever its read permission, but the
    // interpreter of a script has to read it.  Only exec can tell which.
    if (fd < 0 && (errno == EACCES || errno == EPERM)) return probeUnreadableProgram(path);
    if (fd < 0) return sessionErrorFromErrno(errno);
    do {
      got = read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    const int readError = errno;
    (void)close(fd);  // read-only
    if (got < 0) return sessionErrorFromErrno(readError);
  }
  const size_t size = static_cast<size_t>(got);
  if (size >= SELFMAG && std::memcmp(head, ELFMAG, SELFMAG) == 0) return NO_ERROR;
  if (size < 2 || head[0] != '#' || head[1] != '!') return ERROR_BAD_EXE_FORMAT;

  size_t start = 2;
  while (start < size && (head[start] == ' ' || head[start] == '\t')) ++start;
  size_t end = start;
  while (end < size && head[end] != ' ' && head[end] != '\t' && head[end] != '\n' && head[end] != '\0') ++end;
  if (end == start) return ERROR_BAD_EXE_FORMAT;
  std::string interpreter(head + start, end - start);
  // A relative interpreter is found from the working directory, never along
  // the search path.
  if (interpreter.find('/') == std::string::npos) interpreter = "./" + interpreter;
  // exec says ENOENT, whichever part of the interpreter's path is missing.
  const APIRET code = lookUpProgram(interpreter, "", home).code;
  return code == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : code;
}

ProgramKind programKind(const std::string& path) {
  const int fromDesktop = desktopEntryKind(path);
  if (fromDesktop >= 0) return fromDesktop == 1 ? ProgramKind::Graphical : ProgramKind::Text;
  for (const std::string& library : neededLibraries(path))
    if (isDisplayLibrary(library)) return ProgramKind::Graphical;
  return ProgramKind::Text;
}

}  // namespace platform
