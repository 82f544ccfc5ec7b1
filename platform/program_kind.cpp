#include "platform/program_kind.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "platform/argument_words.h"
#include "platform/program_lookup.h"
#include "platform/session_errors.h"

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

struct DesktopIndex {
  std::vector<std::string> directories;           // what it was built from
  std::map<std::string, struct timespec> times;   // every directory read, with its mtime
  std::map<std::string, bool> terminalByProgram;  // program path or bare name -> Terminal
  bool racy = false;                              // some directory changed too shortly before it was read
};

DesktopIndex desktopIndex;
bool desktopIndexBuilt = false;

struct timespec modificationTime(const std::string& directory) {
  struct stat st;
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return timespec{-1, 0};
  return st.st_mtim;
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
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

// Reads the [Desktop Entry] group of one file into the index.
void indexDesktopFile(const std::string& path, DesktopIndex& index) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxDesktopFileBytes) return;
  FileReader file(path);
  if (!file.ok()) return;
  std::string text(static_cast<size_t>(st.st_size), '\0');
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
  const bool inTerminal = terminal == "true";

  // When entries disagree about one program, the terminal wins: a graphical
  // program in a spare terminal still works, a text program without one is
  // invisible.
  auto note = [&](const std::string& key) {
    auto [it, inserted] = index.terminalByProgram.emplace(key, inTerminal);
    if (!inserted) it->second = it->second || inTerminal;
  };
  note(program);
  if (program[0] == '/') {
    char resolved[PATH_MAX];
    if (realpath(program.c_str(), resolved)) note(resolved);
  }
}

// Reads one applications/ directory and its subdirectories.  An entry's id is
// its path below applications/ and the first directory holding an id wins,
// which is how a user's own entry hides or overrides the system's.
void indexDirectory(const std::string& root, const std::string& relative, int depth, DesktopIndex& index,
                    std::set<std::string>& seenIds) {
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
      if (depth < kMaxApplicationDepth) indexDirectory(root, id, depth + 1, index, seenIds);
      continue;
    }
    if (name.size() < 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
    std::string dashedId = id;
    for (char& c : dashedId)
      if (c == '/') c = '-';
    if (!seenIds.insert(dashedId).second) continue;
    indexDesktopFile(path, index);
  }
}

// A directory changed within this many seconds before it was read may change
// again within the same tick of the file system's clock, leaving its mtime as
// it was; an index read that close to a change is read again next time.  A
// time further ahead of the clock (a clock set back since) is no such risk:
// any change gives the directory the time of the change, which differs.
constexpr time_t kRacySeconds = 2;

bool isRacyTime(const timespec& time, const timespec& now) {
  return time.tv_sec >= 0 && time.tv_sec + kRacySeconds >= now.tv_sec &&
         time.tv_sec <= now.tv_sec + kRacySeconds;
}

bool indexIsCurrent(const std::vector<std::string>& directories) {
  if (!desktopIndexBuilt || desktopIndex.racy || desktopIndex.directories != directories) return false;
  for (const auto& [directory, time] : desktopIndex.times)
    if (!sameTime(modificationTime(directory), time)) return false;
  return true;
}

const DesktopIndex& currentDesktopIndex() {
  const std::vector<std::string> directories = applicationDirectories();
  if (indexIsCurrent(directories)) return desktopIndex;
  DesktopIndex fresh;
  fresh.directories = directories;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::set<std::string> seenIds;
  for (const std::string& directory : directories) indexDirectory(directory, "", 0, fresh, seenIds);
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

int desktopEntryKind(const std::string& path) {
  const DesktopIndex& index = currentDesktopIndex();
  auto lookUp = [&](const std::string& key) -> int {
    auto it = index.terminalByProgram.find(key);
    if (it == index.terminalByProgram.end()) return -1;
    return it->second ? 0 : 1;
  };
  if (int kind = lookUp(path); kind >= 0) return kind;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved))
    if (int kind = lookUp(resolved); kind >= 0) return kind;
  // An entry that names its program without a directory runs whichever one
  // the search path finds, so the name alone matches.
  return lookUp(baseName(path));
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

APIRET executableFormatError(const std::string& path, const std::string& home) {
  // The kernel reads no more of a "#!" line than this.
  char head[256];
  ssize_t got = -1;
  {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A program may be runnable without being readable (mode 0111): exec
    // alone can judge such a file, so it is not refused here.
    if (fd < 0 && (errno == EACCES || errno == EPERM)) return NO_ERROR;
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
