// A help library is a UTF-8 (or code page) text file:
//
//   @help-library 1
//   # Lines starting with '#' before the first panel are comments.
//   @panel 10 Open
//   The panel's text, any number of lines, up to the next @panel line
//   or the end of the file.
//   @@ at the start of a line stands for a single '@'.
//
// The first line must be exactly "@help-library 1".  "@panel", one blank,
// the panel id in decimal (1..65535, digits only), one blank and a title that
// is not empty.  Before the first panel only blank lines and comments may
// stand.  Inside a panel, a line starting with '@' must be "@@..." or a new
// "@panel" line; any other is an error rather than text, so a misspelt panel
// line cannot silently swallow its panel.  Lines may end in "\r\n".  A
// duplicate panel id, a panel over maxHelpPanelBytes, a file over
// maxHelpLibraryBytes or a NUL byte anywhere make the whole library damaged:
// the help manager then shows nothing rather than half a library.
#include "platform/window/help_library.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/api/system_services.h"

namespace platform {
namespace {

constexpr std::string_view magicLine = "@help-library 1";
constexpr std::string_view panelPrefix = "@panel ";

// Reads "@panel <id> <title>"; false when the line is malformed.
bool parsePanelLine(std::string_view line, HelpPanel& panel) {
  std::string_view rest = line.substr(panelPrefix.size());
  size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0 || digits > 5 || digits >= rest.size() || rest[digits] != ' ') return false;
  unsigned long id = std::stoul(std::string(rest.substr(0, digits)));
  if (id < 1 || id > 65535) return false;
  std::string_view title = rest.substr(digits + 1);
  if (title.empty()) return false;
  panel.id = USHORT(id);
  panel.title = std::string(title);
  panel.text.clear();
  return true;
}

void trimTrailingBlankLines(std::string& text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
}

}  // namespace

HelpLibraryResult parseHelpLibrary(std::string_view text, HelpLibrary& library) {
  if (text.size() > maxHelpLibraryBytes || text.find('\0') != std::string_view::npos)
    return HelpLibraryResult::Damaged;
  HelpLibrary parsed;
  std::set<USHORT> ids;
  bool first = true;
  size_t at = 0;
  while (at < text.size() || first) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (first) {
      if (line != magicLine) return HelpLibraryResult::Damaged;
      first = false;
      continue;
    }
    if (line.starts_with(panelPrefix)) {
      HelpPanel panel;
      if (!parsePanelLine(line, panel) || !ids.insert(panel.id).second) return HelpLibraryResult::Damaged;
      if (!parsed.panels.empty()) trimTrailingBlankLines(parsed.panels.back().text);
      parsed.panels.push_back(std::move(panel));
      continue;
    }
    if (parsed.panels.empty()) {
      if (line.empty() || line.starts_with('#')) continue;
      return HelpLibraryResult::Damaged;
    }
    if (line.starts_with('@')) {
      if (!line.starts_with("@@")) return HelpLibraryResult::Damaged;
      line.remove_prefix(1);
    }
    std::string& panelText = parsed.panels.back().text;
    panelText.append(line);
    panelText.push_back('\n');
    if (panelText.size() > maxHelpPanelBytes) return HelpLibraryResult::Damaged;
  }
  if (!parsed.panels.empty()) trimTrailingBlankLines(parsed.panels.back().text);
  library = std::move(parsed);
  return HelpLibraryResult::Ok;
}

HelpLibraryResult loadHelpLibrary(const std::string& path, HelpLibrary& library) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HelpLibraryResult::NotFound;
  // Read in pieces, stopping as soon as the bound is passed, so an oversized
  // file is refused without being read whole.
  std::string text;
  char piece[64 * 1024];
  bool failed = false;
  while (text.size() <= maxHelpLibraryBytes) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    text.append(piece, size_t(got));
  }
  (void)::close(fd);  // read-only
  if (failed || text.size() > maxHelpLibraryBytes) return HelpLibraryResult::Damaged;
  return parseHelpLibrary(text, library);
}

std::string findHelpLibrary(const std::string& name, const std::string& executableDir) {
  if (name.empty()) return {};
  auto isRegularFile = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  if (name.find('/') != std::string::npos) return isRegularFile(name) ? name : std::string();

  std::vector<std::string> candidates = {name};
  if (const char* help = std::getenv("HELP")) {
    std::string_view dirs = help;
    while (!dirs.empty()) {
      size_t end = dirs.find_first_of(";:");
      std::string_view dir = dirs.substr(0, end);
      if (!dir.empty()) candidates.push_back(std::string(dir) + (dir.ends_with('/') ? "" : "/") + name);
      if (end == std::string_view::npos) break;
      dirs.remove_prefix(end + 1);
    }
  }
  if (!executableDir.empty()) candidates.push_back(executableDir + "/" + name);
  for (const std::string& candidate : candidates)
    if (isRegularFile(candidate)) return candidate;
  return {};
}

std::string executableDirectory() {
  std::string path(PATH_MAX + 1, '\0');
  if (DosQueryModuleName(0, static_cast<ULONG>(path.size()), path.data()) != NO_ERROR) return {};
  path.resize(std::strlen(path.c_str()));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

const HelpPanel* findHelpPanel(const HelpLibrary& library, USHORT id) {
  for (const HelpPanel& panel : library.panels)
    if (panel.id == id) return &panel;
  return nullptr;
}

}  // namespace platform
