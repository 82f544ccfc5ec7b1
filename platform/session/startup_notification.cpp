// Which starts get a startup sequence, and what it says.
#include "platform/session/startup_notification.h"

#include <unistd.h>

#include <climits>
#include <cstdint>

#include "platform/session/desktop_entries.h"
#include "platform/text/utf8_text.h"

namespace platform {
namespace {

StartupNotifier* currentNotifier = nullptr;
unsigned long startupCount = 0;

// Letters, digits, '.' and '-' only: an id travels in the environment and
// in messages, and receivers look for the first "_TIME" in it, which none
// of the id's own parts may hold.
std::string idPart(const std::string& text) {
  std::string part;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    part += plain ? c : '-';
  }
  return part;
}

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void setStartupNotifier(StartupNotifier* notifier) {
  currentNotifier = notifier;
}

StartupNotifier* startupNotifier() {
  return currentNotifier;
}

std::string makeStartupId(const std::string& binary, uint32_t actionTime) {
  char host[HOST_NAME_MAX + 1] = "";
  if (gethostname(host, sizeof host) != 0) host[0] = '\0';
  host[HOST_NAME_MAX] = '\0';
  std::string id = "tarvo-" + std::to_string(getpid()) + "-" + idPart(host) + "-" + idPart(baseName(binary)) +
                   "-" + std::to_string(++startupCount);
  // Without a time the id says none: a time of 0 would tell the window
  // manager that the new window must not take the focus.
  if (actionTime != 0) id += "_TIME" + std::to_string(actionTime);
  return id;
}

bool isUsableStartupId(std::string_view id) {
  if (id.empty() || id.size() > kMaxStartupIdBytes) return false;
  for (size_t pos = 0; pos < id.size();) {
    const size_t length = utf8::charLength(id, pos);
    const auto first = static_cast<uint8_t>(id[pos]);
    if (length == 1 && (first < 0x20 || first >= 0x7F)) return false;  // C0, DEL, or not UTF-8
    if (length == 2 && first == 0xC2 && static_cast<uint8_t>(id[pos + 1]) < 0xA0) return false;  // C1
    pos += length;
  }
  return true;
}

std::optional<StartupSequence> startupSequenceFor(const std::string& path, const std::string& argv0,
                                                  uint32_t actionTime) {
  const std::optional<StartupTraits> traits = desktopEntryStartup(path);
  if (!traits || traits->refuses || (!traits->notify && traits->wmClass.empty())) return std::nullopt;
  StartupSequence sequence;
  sequence.id = makeStartupId(argv0, actionTime);
  sequence.name = traits->name.empty() ? baseName(path) : traits->name;
  sequence.binary = argv0;
  sequence.icon = traits->icon;
  sequence.wmClass = traits->wmClass;
  return sequence;
}

}  // namespace platform
