// Random bytes as "TARVO.CFG" and as a QuickPick file, through the whole
// load path: start-up, Open, a launch of every entry, then a save and a load
// of both.  Besides the sanitizers, each step is checked against a plain
// model of the reading rule, and a saved image must come back unchanged.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/quick_pick_files.h"
#include "files/settings.h"
#include "launch/quick_pick.h"
#include "platform/api/session_manager.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/filesys/module_name.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/recording_session_starter.h"

namespace {

typedef std::vector<unsigned char> Bytes;

using fuzz_support::require;
using fuzz_support::writeFile;

// The program's directory (memory-backed where there is one: every save
// syncs its file) and its recording session manager, for the whole run; the
// directory goes when the fuzzer exits.
struct Scene {
  fuzz_support::ScratchDirectory scratch;
  const std::string& dir = scratch.path;
  platform::ModuleNameOverride moduleName;
  platform::RecordingSessionStarter starter;

  Scene() {
    moduleName.path = dir + "/tarvo";
    platform::overrideModuleName(&moduleName);
    platform::setSessionStarter(&starter);
  }
  std::string file(const char* name) const { return dir + "/" + name; }
};

Scene& scene() {
  static Scene s;
  return s;
}

// The reading rule, as plainly as it can be put.
Bytes decoded(const unsigned char* data, size_t size) {
  Bytes out;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x0D && i + 1 < size && data[i + 1] == 0x0A) continue;
    out.push_back(data[i]);
  }
  return out;
}

// An image of the given size filled from zero by the decoded data.
Bytes imageFrom(const Bytes& data, size_t size) {
  Bytes image(size, 0);
  std::copy_n(data.begin(), std::min(size, data.size()), image.begin());
  return image;
}

Bytes tableImage() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&quickPickTable);
  return Bytes(p, p + sizeof quickPickTable);
}

Bytes settingsImage() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&settings);
  return Bytes(p, p + sizeof settings);
}

void startAfresh() {
  settings = Settings{};
  std::memset(&quickPickTable, 0, sizeof quickPickTable);
  platform::forgetShownMessageBoxes();
  platform::forgetShownFileDialogs();
  platform::forgetFileDialogAnswers();
}

void launchEveryEntry() {
  Scene& s = scene();
  s.starter.clear();
  for (LONG k = 1; k <= QUICKPICK_ENTRIES; ++k) launchQuickPickEntry(k);
  require(s.starter.starts().size() == QUICKPICK_ENTRIES, "an entry was not started");
  for (int k = 1; k <= QUICKPICK_ENTRIES; ++k) {
    const QuickPickEntry& entry = quickPickEntry(k);
    const platform::RecordedStart& start = s.starter.starts()[k - 1];
    // Each text is its field up to the first NUL, and never more than the field.
    require(start.PgmTitle == fieldText(entry.caption, sizeof entry.caption), "title read beyond its field");
    require(start.PgmName == fieldText(entry.pathName, sizeof entry.pathName), "name read beyond its field");
    require(start.PgmInputs == fieldText(entry.arguments, sizeof entry.arguments),
            "inputs read beyond their field");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene& s = scene();
  // The first byte says how much of the rest is the settings file.
  const size_t settingsSize = size == 0 ? 0 : std::min<size_t>(data[0] % 40, size - 1);
  const unsigned char* settingsFile = size == 0 ? data : data + 1;
  const unsigned char* quickPickFile = settingsFile + settingsSize;
  const size_t quickPickSize = size == 0 ? 0 : size - 1 - settingsSize;

  startAfresh();
  writeFile(s.file("TARVO.CFG"), settingsFile, settingsSize);
  writeFile(s.file("DEFAULT.QP"), quickPickFile, quickPickSize);
  require(loadStartupFiles() == 1, "loadStartupFiles did not give 1");
  require(platform::shownMessageBoxes().empty(), "a box for files that exist");
  const Bytes table = imageFrom(decoded(quickPickFile, quickPickSize), sizeof quickPickTable);
  const Bytes options = imageFrom(decoded(settingsFile, settingsSize), sizeof settings);
  require(tableImage() == table, "the table is not what the file holds");
  require(settingsImage() == options, "the settings are not what the file holds");
  launchEveryEntry();

  // The settings bytes as a QuickPick file, through Open.
  std::memset(&quickPickTable, 0, sizeof quickPickTable);
  platform::queueFileDialogAnswer({true, true, s.file("TARVO.CFG")});
  require(openQuickPickFile(1) == 1, "Open failed on a file that exists");
  require(tableImage() == imageFrom(decoded(settingsFile, settingsSize), sizeof quickPickTable),
          "Open did not fill the table from the file");
  launchEveryEntry();

  // What was loaded is saved and loaded again, byte for byte.
  std::memcpy(&quickPickTable, table.data(), table.size());
  saveSettings();
  platform::queueFileDialogAnswer({true, true, s.file("SAVED.QP")});
  saveQuickPickFile(1);
  require(platform::shownMessageBoxes().empty(), "a save failed");
  startAfresh();
  loadSettings();
  platform::queueFileDialogAnswer({true, true, s.file("SAVED.QP")});
  require(openQuickPickFile(1) == 1, "the saved file cannot be opened");
  require(tableImage() == table, "the saved table came back changed");
  require(settingsImage() == options, "the saved settings came back changed");
  return 0;
}
